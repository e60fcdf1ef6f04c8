#include "platform/text/BitmapTextField.h"

#include "platform/display/Tile.h"
#include "platform/text/Utf8.h"
#include "platform/tween/Actuate.h"
#include "platform/tween/Linear.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>

namespace platform::text {

namespace {

geom::ColorTransform tint(uint32_t rgb)
{
    return geom::ColorTransform(0, 0, 0, 1, double((rgb >> 16) & 0xFF), double((rgb >> 8) & 0xFF), double(rgb & 0xFF),
                                0);
}

// Display-pixel offsets of the border copies of each style.
struct BorderOffsets {
    const std::pair<double, double>* offsets;
    size_t count;
};

BorderOffsets borderOffsetsOf(TextBorderStyle style)
{
    static const std::pair<double, double> SHADOW[] = {{1, 1}};
    static const std::pair<double, double> OUTLINE[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                        {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    static const std::pair<double, double> OUTLINE_FAST[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    switch (style) {
    case TextBorderStyle::SHADOW:
        return {SHADOW, std::size(SHADOW)};
    case TextBorderStyle::OUTLINE:
        return {OUTLINE, std::size(OUTLINE)};
    case TextBorderStyle::OUTLINE_FAST:
        return {OUTLINE_FAST, std::size(OUTLINE_FAST)};
    case TextBorderStyle::NONE:
        break;
    }
    return {nullptr, 0};
}

// Stands for a line break among a layout's glyphs.
const BitmapGlyph LINE_BREAK_GLYPH{};

// Whether the glyph has a picture (and so a tile); a space has none.
bool hasTile(const BitmapGlyph& g)
{
    return g.rect.width > 0 && g.rect.height > 0;
}

// Two characters that need the same tiles: both missing from the font, or both glyphs with a picture, or both
// without one. The new one then takes the old one's tiles, whatever its metrics.
bool takesTheSameTiles(const BitmapGlyph* a, const BitmapGlyph* b)
{
    if (!a || !b) return a == b;
    if (a == &LINE_BREAK_GLYPH || b == &LINE_BREAK_GLYPH) return a == b;
    return hasTile(*a) == hasTile(*b);
}

// One redraw notice per changed tile; most of a counter's tiles keep their places.
void showTile(display::Tile& tile, int id, double x, double y)
{
    tile.place(id, x, y);
}

// The next character of UTF-8 text; plain ASCII without the decoder's call.
char32_t nextChar(std::string_view bytes, size_t& at)
{
    const auto b = static_cast<unsigned char>(bytes[at]);
    if (b < 0x80) {
        ++at;
        return b;
    }
    char32_t c;
    at += Utf8::next(bytes, at, c);
    return c;
}

bool isAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; });
}

} // namespace

std::shared_ptr<BitmapTextField> BitmapTextField::create(BitmapFontPtr font, const std::string& text, bool smoothing,
                                                         std::shared_ptr<display::Tilemap> tilemap)
{
    std::shared_ptr<BitmapTextField> field(new BitmapTextField());
    field->init(std::move(font), text, smoothing, std::move(tilemap));
    return field;
}

BitmapTextField::~BitmapTextField() = default;

void BitmapTextField::init(BitmapFontPtr font, const std::string& text, bool smoothing,
                           std::shared_ptr<display::Tilemap> tilemap)
{
    _font = std::move(font);
    _text = text;
    _ownTilemap = !tilemap;
    _tilemap =
        tilemap ? std::move(tilemap) : display::Tilemap::create(1, 1, _font ? _font->tileset() : nullptr, smoothing);
    _border = display::TileContainer::create();
    _glyphs = display::TileContainer::create();
    _tilemap->addTile(_border);
    _tilemap->addTile(_glyphs);
    _textColorXform = tint(_textColor);
    _borderColorXform = tint(_borderColor);
    addChild(_tilemap);
    update();
}

void BitmapTextField::changed()
{
    if (_disposed) return;
    if (_autoUpdate)
        update();
    else
        _pending = true;
}

void BitmapTextField::restyled()
{
    _layoutCurrent = false;
    changed();
}

void BitmapTextField::setText(const std::string& text)
{
    // A counter's next number: while the last layout shows the current text, the characters that changed are
    // swapped in place as the two texts are compared, and the text is not copied.
    if (text.size() == _text.size() && _autoUpdate && !_pending && !_disposed && _layoutCurrent) {
        const Relabel done = relabelChangedCharacters(text);
        if (done == Relabel::UNCHANGED) return;
        if (done == Relabel::DONE) {
            ++_layoutCount;
            return;
        }
    } else if (text == _text) {
        return;
    }
    _text = text;
    changed();
}

void BitmapTextField::setFont(BitmapFontPtr font)
{
    if (font == _font) return;
    _font = std::move(font);
    _knownGlyphs.fill({});
    if (_ownTilemap) _tilemap->setTileset(_font ? _font->tileset() : nullptr);
    restyled();
}

void BitmapTextField::setSize(double size)
{
    if (!std::isfinite(size) || size < 0 || size == _size) return;
    _size = size;
    restyled();
}

void BitmapTextField::setTextColor(uint32_t rgb)
{
    rgb &= 0xFFFFFF;
    if (rgb == _textColor) return;
    _textColor = rgb;
    _textColorXform = tint(rgb);
    restyled();
}

void BitmapTextField::setUseTextColor(bool on)
{
    if (on == _useTextColor) return;
    _useTextColor = on;
    restyled();
}

void BitmapTextField::setBorderStyle(TextBorderStyle style, uint32_t color, double size, double quality)
{
    _borderStyle = style;
    _borderColor = color & 0xFFFFFF;
    _borderColorXform = tint(_borderColor);
    _borderSize = std::isfinite(size) ? std::max(0.0, size) : 0.0;
    _borderQuality = quality;
    restyled();
}

void BitmapTextField::setAutoUpdate(bool on)
{
    if (on == _autoUpdate) return;
    _autoUpdate = on;
    if (on && _pending) update();
}

void BitmapTextField::update()
{
    _pending = false;
    if (_disposed) return;
    layoutGlyphs();
}

void BitmapTextField::placeTile(display::TileContainer& container, size_t index, int id, double x, double y)
{
    if (index < size_t(container.numTiles())) {
        const auto& tile = container.tiles()[index];
        tile->setId(id);
        tile->setX(x);
        tile->setY(y);
        return;
    }
    std::shared_ptr<display::Tile> tile;
    if (_spareTiles.empty()) {
        tile = display::Tile::create(id, x, y);
    } else {
        tile = std::move(_spareTiles.back());
        _spareTiles.pop_back();
        tile->setId(id);
        tile->setX(x);
        tile->setY(y);
    }
    container.addTile(tile);
}

void BitmapTextField::trimTiles(display::TileContainer& container, size_t count)
{
    while (size_t(container.numTiles()) > count) {
        std::shared_ptr<display::Tile> tile = container.tiles().back();
        container.removeTile(tile);
        _spareTiles.push_back(std::move(tile));
    }
}

BitmapTextField::Relabel BitmapTextField::relabelChangedCharacters(std::string_view text)
{
    if (!_layoutCurrent || !_font || !_laidOutAscii || text.size() != _laidOutText.size()) return Relabel::FAILED;
    const BorderOffsets border = borderOffsetsOf(_borderStyle);
    const size_t placedCount = _placed.size();
    const auto& glyphTiles = _glyphs->tiles();
    const auto& borderTiles = _border->tiles();
    if (glyphTiles.size() != placedCount || borderTiles.size() != border.count * placedCount) return Relabel::FAILED;
    // Moves the glyph's tiles; tells whether its picture now ends elsewhere (which may resize the map).
    auto show = [&](Placed& p, const BitmapGlyph& g, size_t tile) {
        const double right = p.inkRight, bottom = p.inkBottom;
        noteInk(p, g);
        showTile(*glyphTiles[tile], p.id, p.x, p.y);
        if (border.count) {
            const double inv = _size > 0 ? 1.0 / _size : 0.0;
            for (size_t o = 0; o < border.count; ++o)
                showTile(*borderTiles[o * placedCount + tile], p.id, p.x + border.offsets[o].first * _borderSize * inv,
                         p.y + border.offsets[o].second * _borderSize * inv);
        }
        return p.inkRight != right || p.inkBottom != bottom;
    };
    // Both texts are ASCII here, so byte k is character k. A new advance on a one-line text moves the characters
    // after it by the difference (the font's metrics are whole pixels, so the pen lands where a fresh layout's
    // sum puts it). Each swap is whole (tiles, places, the record of what was laid out and the text), so a
    // character that cannot be swapped leaves a sound layout of the text so far for the wider paths.
    double shift = 0;
    bool changed = false, inkMoved = false;
    Relabel result = Relabel::DONE;
    for (size_t k = 0; k < text.size(); ++k) {
        const char now = text[k];
        const int tile = _tileOfChar[k];
        if (now == _laidOutText[k]) {
            if (shift != 0 && tile >= 0) {
                Placed& p = _placed[size_t(tile)];
                p.originX += shift;
                p.x = p.originX + _laidOut[k]->xOffset;
                inkMoved |= show(p, *_laidOut[k], size_t(tile));
            }
            continue;
        }
        changed = true;
        if (static_cast<unsigned char>(now) >= 0x80 || now == '\n') {
            result = Relabel::FAILED;
            break;
        }
        const BitmapGlyph* old = _laidOut[k];
        const BitmapGlyph* g = changedGlyph(char32_t(static_cast<unsigned char>(now)));
        if (!g || tile < 0 || !hasTile(*g) || (g->xAdvance != old->xAdvance && _laidOutLines != 1)) {
            result = Relabel::FAILED;
            break;
        }
        Placed& p = _placed[size_t(tile)];
        p.id = g->tileId;
        p.originX += shift;
        p.x = p.originX + g->xOffset;
        p.y = p.originY + g->yOffset;
        inkMoved |= show(p, *g, size_t(tile));
        shift += g->xAdvance - old->xAdvance;
        _laidOut[k] = g;
        _laidOutText[k] = now;
        _text[k] = now;
    }
    if (!changed) return Relabel::UNCHANGED;
    if (shift != 0) {
        _widest += shift;
        _textWidth = _widest * _size;
    }
    // The map holds the text's advance and its ink: only a change of either can resize it.
    if (shift != 0 || inkMoved) sizeTilemap();
    return result;
}

const BitmapGlyph* BitmapTextField::changedGlyph(char32_t c)
{
    KnownGlyph& known = _knownGlyphs[c & (_knownGlyphs.size() - 1)];
    if (known.c == c) return known.glyph;
    const BitmapGlyph* g = _font->glyph(c);
    // Characters the font lacks take the wider paths; only found glyphs are remembered.
    if (g) known = {c, g};
    return g;
}

bool BitmapTextField::relabelInPlace()
{
    if (!_layoutCurrent || !_font) return false;
    const BorderOffsets border = borderOffsetsOf(_borderStyle);
    const size_t placedCount = _placed.size();
    const auto& glyphTiles = _glyphs->tiles();
    const auto& borderTiles = _border->tiles();
    if (glyphTiles.size() != placedCount || borderTiles.size() != border.count * placedCount) return false;
    // The same walk as the full layout, on the tiles already there.
    const double lineHeight = _font->lineHeight();
    const double inv = _size > 0 ? 1.0 / _size : 0.0;
    const std::string_view bytes(_text);
    // The text of the last layout, read alongside: a character that did not change keeps its glyph unlooked-up.
    const std::string_view before(_laidOutText);
    double penX = 0, widest = 0;
    int lines = bytes.empty() ? 0 : 1;
    size_t k = 0, placed = 0, beforeAt = 0;
    for (size_t at = 0; at < bytes.size(); ++k) {
        const char32_t c = nextChar(bytes, at);
        if (k >= _laidOut.size() || beforeAt >= before.size()) return false;
        const BitmapGlyph* g = _laidOut[k];
        if (c != nextChar(before, beforeAt)) {
            g = c == U'\n' ? &LINE_BREAK_GLYPH : _font->glyph(c);
            if (!takesTheSameTiles(g, _laidOut[k])) return false;
            _laidOut[k] = g;
        }
        if (g == &LINE_BREAK_GLYPH) {
            widest = std::max(widest, penX);
            penX = 0;
            ++lines;
            continue;
        }
        if (!g) continue;
        if (hasTile(*g)) {
            const double lineY = (lines - 1) * lineHeight;
            Placed& p = _placed[placed];
            p = {g->tileId, penX + g->xOffset, lineY + g->yOffset, penX, lineY};
            noteInk(p, *g);
            showTile(*glyphTiles[placed], p.id, p.x, p.y);
            for (size_t o = 0; o < border.count; ++o)
                showTile(*borderTiles[o * placedCount + placed], p.id,
                         p.x + border.offsets[o].first * _borderSize * inv,
                         p.y + border.offsets[o].second * _borderSize * inv);
            ++placed;
        }
        penX += g->xAdvance;
    }
    if (k != _laidOut.size()) return false;
    widest = std::max(widest, penX);
    _widest = widest;
    _laidOutLines = lines;
    _textWidth = widest * _size;
    _textHeight = lines * lineHeight * _size;
    _laidOutText = _text;
    _laidOutAscii = isAscii(_text);
    sizeTilemap();
    return true;
}

void BitmapTextField::placeTilemap()
{
    if (!_ownTilemap) return;
    // The border reaches left and up only with an outline; the map is moved so that it starts there.
    const double margin =
        _borderStyle == TextBorderStyle::OUTLINE || _borderStyle == TextBorderStyle::OUTLINE_FAST ? _borderSize : 0;
    _glyphs->setX(margin);
    _glyphs->setY(margin);
    _border->setX(margin);
    _border->setY(margin);
    _tilemap->setX(-margin);
    _tilemap->setY(-margin);
}

void BitmapTextField::sizeTilemap()
{
    if (!_ownTilemap) return;
    // The map clips its tiles: make it hold the text and its border (shadow grows right and down only).
    const double d = _borderSize;
    double left = 0, top = 0;
    if (_borderStyle == TextBorderStyle::OUTLINE || _borderStyle == TextBorderStyle::OUTLINE_FAST) left = top = d;
    double extra = borderOffsetsOf(_borderStyle).count == 0 ? 0 : d;
    // Scaling by the (non-negative) size keeps the order, so the widest ink scaled is the widest scaled ink.
    double right = 0, bottom = 0;
    for (const auto& p : _placed) {
        right = std::max(right, p.inkRight);
        bottom = std::max(bottom, p.inkBottom);
    }
    const double inkW = std::max(0.0, right * _size), inkH = std::max(0.0, bottom * _size);
    // Whole pixels already: a size the map has is not set again (a counter's height never changes).
    const double w = std::max(1.0, std::ceil(std::max(_textWidth, inkW) + left + extra));
    const double h = std::max(1.0, std::ceil(std::max(_textHeight, inkH) + top + extra));
    if (w != _tilemap->mapWidth()) _tilemap->setWidth(w);
    if (h != _tilemap->mapHeight()) _tilemap->setHeight(h);
}

void BitmapTextField::layoutGlyphs()
{
    ++_layoutCount;
    // A counter's new digits need the tiles the old ones had: they are relabelled and moved in place, and when
    // each keeps its neighbours where they were, only the changed ones are touched.
    if (relabelChangedCharacters(_text) == Relabel::DONE || relabelInPlace()) return;
    _layoutCurrent = false;
    _laidOut.clear();
    _tileOfChar.clear();
    _textWidth = _textHeight = 0;
    if (!_font) {
        trimTiles(*_glyphs, 0);
        trimTiles(*_border, 0);
        return;
    }

    // Native pixel positions; the containers carry the scale. The tiles of the last layout are reused in place
    // (and the ones it no longer needs kept aside), so a label whose text keeps changing allocates nothing.
    _placed.clear();
    double penX = 0, widest = 0;
    int lines = _text.empty() ? 0 : 1;
    double lineHeight = _font->lineHeight();
    const std::string_view bytes(_text);
    for (size_t at = 0; at < bytes.size();) {
        const char32_t c = nextChar(bytes, at);
        _tileOfChar.push_back(-1);
        if (c == U'\n') {
            _laidOut.push_back(&LINE_BREAK_GLYPH);
            widest = std::max(widest, penX);
            penX = 0;
            ++lines;
            continue;
        }
        const BitmapGlyph* g = _font->glyph(c);
        _laidOut.push_back(g);
        if (!g) continue; // characters the font lacks are skipped
        if (hasTile(*g)) {
            const double lineY = (lines - 1) * lineHeight;
            _tileOfChar.back() = int(_placed.size());
            _placed.push_back({g->tileId, penX + g->xOffset, lineY + g->yOffset, penX, lineY});
            noteInk(_placed.back(), *g);
        }
        penX += g->xAdvance;
    }
    widest = std::max(widest, penX);
    _widest = widest;
    _laidOutLines = lines;
    _textWidth = widest * _size;
    _textHeight = lines * lineHeight * _size;

    for (auto* c : {_glyphs.get(), _border.get()}) {
        c->setScaleX(_size);
        c->setScaleY(_size);
    }
    for (size_t k = 0; k < _placed.size(); ++k) placeTile(*_glyphs, k, _placed[k].id, _placed[k].x, _placed[k].y);
    trimTiles(*_glyphs, _placed.size());
    _glyphs->setColorTransform(_useTextColor ? std::optional<geom::ColorTransform>(_textColorXform) : std::nullopt);

    // Border copies, offset in display pixels (so divided by the scale inside the containers).
    const BorderOffsets border = borderOffsetsOf(_borderStyle);
    const double d = _borderSize;
    const double inv = _size > 0 ? 1.0 / _size : 0.0;
    size_t borderTiles = 0;
    for (size_t o = 0; o < border.count; ++o) {
        const double ox = border.offsets[o].first * d * inv, oy = border.offsets[o].second * d * inv;
        for (const auto& p : _placed) placeTile(*_border, borderTiles++, p.id, p.x + ox, p.y + oy);
    }
    trimTiles(*_border, borderTiles);
    _border->setColorTransform(border.count == 0 ? std::nullopt
                                                 : std::optional<geom::ColorTransform>(_borderColorXform));
    _border->setVisible(border.count > 0);

    placeTilemap();
    sizeTilemap();
    _laidOutText = _text;
    _laidOutAscii = isAscii(_text);
    _layoutCurrent = true;
    invalidate();
}

void BitmapTextField::fadeIn(double seconds)
{
    setAlpha(0);
    auto self = std::static_pointer_cast<display::DisplayObject>(shared_from_this());
    tween::Actuate::tween(self, seconds, {{"alpha", 1}}, false)->ease(tween::Linear::easeNone());
}

void BitmapTextField::fadeOut(double seconds)
{
    auto self = std::static_pointer_cast<display::DisplayObject>(shared_from_this());
    tween::Actuate::tween(self, seconds, {{"alpha", 0}}, false)->ease(tween::Linear::easeNone());
}

void BitmapTextField::dispose()
{
    if (_disposed) return;
    auto self = std::static_pointer_cast<display::DisplayObject>(shared_from_this());
    tween::Actuate::stop(self, {"alpha"});
    while (_glyphs->numTiles() > 0) _glyphs->removeTile(_glyphs->getTileAt(0));
    while (_border->numTiles() > 0) _border->removeTile(_border->getTileAt(0));
    _tilemap->removeTile(_glyphs);
    _tilemap->removeTile(_border);
    removeChild(_tilemap);
    _disposed = true;
    _textWidth = _textHeight = 0;
}

} // namespace platform::text
