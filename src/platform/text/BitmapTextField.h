#pragma once
// A label drawn with a bitmap font: one tile of the font's tile set per glyph, in a tile map shown as this
// object's child (its own, sized to the text, or one the caller shares). Letters sit in glyphTileContainer;
// shadow or outline copies in borderTileContainer beneath them, each tinted through its colour transform.
// Changes re-lay the text at once unless autoUpdate is off; switching it back on lays out once.

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/TileContainer.h"
#include "platform/display/Tilemap.h"
#include "platform/geom/ColorTransform.h"
#include "platform/text/BitmapFont.h"
#include "platform/text/TextBorderStyle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

class BitmapTextField : public display::DisplayObjectContainer {
public:
    // With a null `tilemap` the field makes its own, the size of its text.
    static std::shared_ptr<BitmapTextField> create(BitmapFontPtr font, const std::string& text = {},
                                                   bool smoothing = true,
                                                   std::shared_ptr<display::Tilemap> tilemap = nullptr);
    ~BitmapTextField() override;

    const std::string& text() const { return _text; }
    void setText(const std::string& text);
    const BitmapFontPtr& font() const { return _font; }
    void setFont(BitmapFontPtr font);
    // Glyph scale relative to the font's pixel size.
    double size() const { return _size; }
    void setSize(double size);
    // With useTextColor the letters take this 0xRRGGBB colour, their shape from the page's alpha.
    uint32_t textColor() const { return _textColor; }
    void setTextColor(uint32_t rgb);
    bool useTextColor() const { return _useTextColor; }
    void setUseTextColor(bool on);
    // Border drawn in `color`, `size` pixels (after scaling) away from the letters. `quality` is kept for callers;
    // outlines always use eight (or, fast, four) copies.
    void setBorderStyle(TextBorderStyle style, uint32_t color = 0x000000, double size = 1.0, double quality = 1.0);
    TextBorderStyle borderStyle() const { return _borderStyle; }
    uint32_t borderColor() const { return _borderColor; }
    double borderSize() const { return _borderSize; }

    bool autoUpdate() const { return _autoUpdate; }
    void setAutoUpdate(bool on);
    // Lays the text out now (what every change does while autoUpdate is on).
    void update();

    // Size of the laid-out text, scaled by size(): widest line's advance and lines × line height.
    double textWidth() const { return _textWidth; }
    double textHeight() const { return _textHeight; }

    const std::shared_ptr<display::Tilemap>& tilemap() const { return _tilemap; }
    const std::shared_ptr<display::TileContainer>& glyphTileContainer() const { return _glyphs; }
    const std::shared_ptr<display::TileContainer>& borderTileContainer() const { return _border; }
    const geom::ColorTransform& textColorXform() const { return _textColorXform; }
    const geom::ColorTransform& borderColorXform() const { return _borderColorXform; }

    void updateAlpha(double alpha) { setAlpha(alpha); }
    // Fade the whole label in from alpha 0 or out to 0, linearly; running fades are not cancelled.
    void fadeIn(double seconds);
    void fadeOut(double seconds);
    // Removes the tiles and the tile map and stops the fades; the field shows nothing afterwards.
    void dispose();

    // How many layouts ran (for tests and benchmarks).
    uint64_t layoutCount() const { return _layoutCount; }

protected:
    BitmapTextField() = default;

private:
    void init(BitmapFontPtr font, const std::string& text, bool smoothing, std::shared_ptr<display::Tilemap> tilemap);
    void changed();
    // A change of font, size, colour or border: the next layout starts afresh.
    void restyled();
    void layoutGlyphs();
    // Lays the new text out on the tiles already there when it needs exactly those (as many characters, each
    // with a picture where the one before it at its place had one: a counter's digits). False, with the tiles
    // possibly half changed, when it does not; a full layout follows then.
    bool relabelInPlace();
    // The narrowest case of it: the last layout's characters replaced by those of `text` (as long), each with a
    // picture where the old one had one (a counter's next number). Only the changed characters are looked up;
    // only they, and on a one-line text those a changed advance moves, are touched. UNCHANGED when `text` is the
    // laid-out text; FAILED when a character needs a wider path (the layout then shows the text up to it).
    enum class Relabel { UNCHANGED, DONE, FAILED };
    Relabel relabelChangedCharacters(std::string_view text);
    // Places the field's own tile map and its containers for the border style, and sizes it around the
    // laid-out glyphs and their border.
    void placeTilemap();
    void sizeTilemap();
    // The font's glyph of a character that changed in place, remembered by its low bits.
    const BitmapGlyph* changedGlyph(char32_t c);
    // Shows tile `index` of `container` as glyph tile `id` at (x, y), reusing the tile there or a spare one.
    void placeTile(display::TileContainer& container, size_t index, int id, double x, double y);
    // Keeps the first `count` tiles of `container`; the others go to the spares.
    void trimTiles(display::TileContainer& container, size_t count);

    struct Placed {
        int id;
        double x, y;
        double originX, originY; // the glyph's pen position on its line (x, y less the glyph's offsets)
        double inkRight = 0, inkBottom = 0; // where its picture ends (unscaled), 0 without one
    };
    // Where the glyph's picture ends: its rectangle is its tile's in the font's tile set.
    static void noteInk(Placed& p, const BitmapGlyph& g)
    {
        p.inkRight = p.x + g.rect.width;
        p.inkBottom = p.y + g.rect.height;
    }

    BitmapFontPtr _font;
    std::string _text;
    double _size = 1.0;
    uint32_t _textColor = 0x000000;
    bool _useTextColor = false;
    TextBorderStyle _borderStyle = TextBorderStyle::NONE;
    uint32_t _borderColor = 0x000000;
    double _borderSize = 1.0;
    double _borderQuality = 1.0;
    bool _autoUpdate = true;
    bool _pending = false;
    bool _ownTilemap = true;
    bool _disposed = false;
    double _textWidth = 0;
    double _textHeight = 0;
    uint64_t _layoutCount = 0;

    std::shared_ptr<display::Tilemap> _tilemap;
    std::shared_ptr<display::TileContainer> _glyphs;
    std::shared_ptr<display::TileContainer> _border;
    std::vector<Placed> _placed; // the last layout's glyphs (kept for its capacity)
    // The last layout's glyph for each character of its text (null: none in the font; a line break has its own
    // marker), and whether that layout used the current font, size, colours and border.
    std::vector<const BitmapGlyph*> _laidOut;
    // Per character of that layout, its tile's index among the placed glyphs (-1: none); the layout's text, and
    // whether it was all ASCII (byte k then is character k).
    std::vector<int> _tileOfChar;
    std::string _laidOutText;
    bool _laidOutAscii = false;
    bool _layoutCurrent = false;
    // That layout's widest line (unscaled) and its number of lines.
    double _widest = 0;
    int _laidOutLines = 0;
    std::vector<std::shared_ptr<display::Tile>> _spareTiles;
    // The glyphs the in-place relabel last found, by the low bits of their character (the font's are immutable):
    // a counter's digits cost a load each rather than a hash lookup. Forgotten with the font.
    struct KnownGlyph {
        char32_t c = ~char32_t(0);
        const BitmapGlyph* glyph = nullptr;
    };
    std::array<KnownGlyph, 16> _knownGlyphs{};
    geom::ColorTransform _textColorXform;
    geom::ColorTransform _borderColorXform;
};

using BitmapTextFieldPtr = std::shared_ptr<BitmapTextField>;

} // namespace platform::text
