#pragma once
// Renders the glyphs of an installed or registered face into one page image and writes the AngelCode BMFont
// XML descriptor that BitmapFont reads, so the project can ship bitmap fonts made from free faces.

#include "platform/display/BitmapData.h"

#include <string>

namespace platform::text {

class BitmapFontGenerator {
public:
    struct Options {
        std::string family; // pango family name ("OSP-DIN")
        std::string face; // name written into the descriptor ("din_ui")
        double pixelSize = 48; // glyph size (pixels)
        bool bold = false;
        std::u32string characters; // the glyphs to render, each once
        int padding = 2; // transparent pixels round every glyph
        int pageWidth = 512;
        std::string pageFile; // file name of the page written into the descriptor
    };
    struct Result {
        display::BitmapDataPtr page; // white glyphs, shape in alpha
        std::string xml;
        int glyphs = 0;
    };

    // Null page and empty XML, logged, when no glyph could be placed.
    static Result generate(const Options& options);
};

} // namespace platform::text
