// Packages a game's source folder as an exported game's asset tree:
//   quarvel_gamepack <source folder> <output folder> [--font <font folder>]... [--include <tree path>]... [--verbose]
// Writes nothing and exits with 1, listing every fault, when the source does not pass its checks. The build
// runs it for games/marrowdune into the folder beside the program (see games/CMakeLists.txt).

#include "packager/GamePackager.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RuntimeContext.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    packager::GamePackager::Options options;
    bool verbose = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc)
            options.fonts.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--include") == 0 && i + 1 < argc)
            options.includes.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--verbose") == 0)
            verbose = true;
        else
            positional.push_back(argv[i]);
    }
    if (positional.size() != 2) {
        std::fprintf(stderr,
                     "usage: %s <source folder> <output folder> [--font <folder>]... [--include <path>]... "
                     "[--verbose]\n",
                     argv[0]);
        return 2;
    }
    options.source = positional[0];
    options.output = positional[1];
    // The client's own log lines (its loads and readers at work) are shown only when asked for.
    if (!verbose) platform::runtime::Log::setSink([](const std::string&) {});
    platform::runtime::RuntimeContext::rebuild();

    packager::GamePackager packager(options);
    const bool ok = packager.build() && packager.write();
    for (const auto& line : packager.refusals().lines()) std::fprintf(stderr, "quarvel_gamepack: %s\n", line.c_str());
    if (!ok) {
        std::fprintf(stderr, "quarvel_gamepack: %s not packaged\n", options.source.c_str());
    } else {
        std::printf("quarvel_gamepack: %zu files of %s packaged into %s\n", packager.files().size(),
                    options.source.c_str(), options.output.c_str());
    }
    platform::runtime::Log::setSink(nullptr);
    platform::runtime::RuntimeContext::shutdown();
    return ok ? 0 : 1;
}
