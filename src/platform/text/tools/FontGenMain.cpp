// Makes a bitmap font (page PNG + AngelCode XML) from a font file:
//   quarvel_fontgen <font file> <face name> <pixel size> <output dir> [characters file]
// Writes <output dir>/<face name>.png and .xml. Without a characters file it renders printable ASCII and
// Latin-1. The inputs and outputs of the fonts the program ships sit in src/platform/text/fonts.

#include "platform/text/BitmapFontGenerator.h"
#include "platform/text/Font.h"
#include "platform/text/Utf8.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace platform::text;

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <font file> <face name> <pixel size> <output dir> [characters file]\n",
                     argv[0]);
        return 2;
    }
    auto font = Font::registerFont(argv[1]);
    if (!font) return 1;
    BitmapFontGenerator::Options options;
    options.family = font->fontName();
    options.face = argv[2];
    options.pixelSize = std::atof(argv[3]);
    options.pageFile = options.face + ".png";
    if (argc > 5) {
        std::ifstream in(argv[5], std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        for (char32_t c : Utf8::decode(s.str())) {
            if (c >= 0x20) options.characters.push_back(c);
        }
    } else {
        for (char32_t c = 0x20; c < 0x7F; ++c) options.characters.push_back(c);
        for (char32_t c = 0xA1; c <= 0xFF; ++c) options.characters.push_back(c);
    }
    auto result = BitmapFontGenerator::generate(options);
    if (!result.page) return 1;
    std::filesystem::path dir(argv[4]);
    std::filesystem::create_directories(dir);
    auto png = result.page->encodePNG(result.page->rect());
    std::ofstream(dir / (options.face + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    std::ofstream(dir / (options.face + ".xml"), std::ios::binary) << result.xml;
    std::printf("%s: %d glyphs, page %d x %d\n", options.face.c_str(), result.glyphs, result.page->width(),
                result.page->height());
    return 0;
}
