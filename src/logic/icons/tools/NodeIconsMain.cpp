// Draws the node pictures into a tree:
//   quarvel_nodeicons <output folder> <picture>=<path in the tree>...
// e.g. "clock.png=assets/icons/behaviors/clock.png". Exits with 1, naming it, when a picture is not drawn here
// or a file cannot be written; the build runs it for the packaged tree beside the program.

#include "logic/icons/NodeIconArt.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> <picture>=<path in the tree>...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == argument.size()) {
            std::fprintf(stderr, "quarvel_nodeicons: \"%s\" is not <picture>=<path>\n", argument.c_str());
            ++failures;
            continue;
        }
        const std::string picture = argument.substr(0, equals);
        const std::filesystem::path target = root / argument.substr(equals + 1);
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
        if (!logic::icons::NodeIconArt::writePng(picture, target.string())) {
            std::fprintf(stderr, "quarvel_nodeicons: no picture %s written to %s\n", picture.c_str(),
                         target.string().c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
