#pragma once
// A bitmap font read from an AngelCode BMFont XML descriptor and its one page image: glyph rectangles (one
// tile-set rectangle per glyph, in file order), their offsets and advances, and the line height. Shared by every
// label that uses it (std::shared_ptr); the page image is shared, never copied.

#include "platform/display/BitmapData.h"
#include "platform/display/Tilemap.h"
#include "platform/display/Tileset.h"
#include "platform/text/BitmapGlyph.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::text {

class BitmapFont {
public:
    // Reads the descriptor. `info` gives face, size, bold, italic; `common` the line height; every `chars/char`
    // one glyph whose character comes from `letter` (one character, the word "space", or one of the entities
    // "&amp;", "&gt;", "&lt;", "&quot;" left over from double escaping) or else from the numeric `id`. A char
    // entry without either (or with a negative size) is logged and skipped; the rest of the font still loads.
    // Text that is no XML, or has no `font` element, is logged and gives null. Pages and kerning are ignored:
    // the one page is `image`.
    static std::shared_ptr<BitmapFont> fromAngelCode(display::BitmapDataPtr image, const std::string& xml);

    const std::string& face() const { return _face; }
    int size() const { return _size; }
    bool bold() const { return _bold; }
    bool italic() const { return _italic; }
    // Distance between baselines of consecutive lines (pixels, unscaled).
    double lineHeight() const { return _lineHeight; }

    // The glyph of a character; null when the font has none.
    const BitmapGlyph* glyph(char32_t c) const;
    // Glyphs in file order (tile ids 0, 1, 2 …).
    const std::vector<BitmapGlyph>& glyphs() const { return _glyphs; }
    const display::BitmapDataPtr& image() const { return _image; }
    // The page image with one rectangle per glyph (id = BitmapGlyph::tileId).
    const display::TilesetPtr& tileset() const { return _tileset; }
    // A new tile map over the font's shared tile set, the size of the page, for a label that shows its glyphs in
    // a page-sized map (labels share the tile set and the page image, never one display object).
    std::shared_ptr<display::Tilemap> sharedTilemap();

private:
    BitmapFont() = default;

    std::string _face;
    int _size = 0;
    bool _bold = false;
    bool _italic = false;
    double _lineHeight = 0;
    std::vector<BitmapGlyph> _glyphs;
    std::unordered_map<char32_t, size_t> _byCode;
    display::BitmapDataPtr _image;
    display::TilesetPtr _tileset;
};

using BitmapFontPtr = std::shared_ptr<BitmapFont>;

} // namespace platform::text
