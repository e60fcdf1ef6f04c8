/*
 * Turns a BMFont XML descriptor and its page image into a font whose glyphs can be looked up by
 * character. Loading accepts the `char` entries one at a time, giving each accepted glyph the next
 * index, and only then cuts the tile set from the same list, so a glyph's position in the list,
 * its tile id and its rectangle always agree. Lookup goes from the character through the index map
 * to the glyph list. Tile maps handed out later share that one tile set.
 */
#include "platform/text/BitmapFont.h"

#include "platform/runtime/Log.h"
#include "platform/text/Utf8.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <optional>

namespace platform::text {

namespace {

// The whole text must be a decimal integer, apart from leading white space and trailing spaces:
// "12 " gives 12, while "12.5", "12px" and an empty string give nothing.
std::optional<long> parseInteger(const char* text)
{
    if (!text || !*text) return std::nullopt;
    // strtol reports overflow only through errno and never clears it, so a value left by an
    // earlier call would reject a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text) return std::nullopt;
    while (*end == ' ') ++end;
    if (*end != '\0') return std::nullopt;
    return v;
}

// A missing or malformed attribute counts as 0, and a fraction is malformed here: "1.5" reads as
// 0, not 1.
double number(const pugi::xml_node& node, const char* name)
{
    auto v = parseInteger(node.attribute(name).value());
    return v ? double(*v) : 0.0;
}

// The character a `letter` attribute names, after the XML parser has already undone one level of escaping.
std::optional<char32_t> letterCharacter(const std::string& letter)
{
    if (letter == "space") return U' ';
    if (letter == "&amp;") return U'&';
    if (letter == "&gt;") return U'>';
    if (letter == "&lt;") return U'<';
    if (letter == "&quot;") return U'"';
    std::u32string chars = Utf8::decode(letter);
    // Several characters, or none, name no single glyph; the caller then falls back to the numeric
    // id.
    if (chars.size() != 1) return std::nullopt;
    return chars[0];
}

} // namespace

std::shared_ptr<BitmapFont> BitmapFont::fromAngelCode(display::BitmapDataPtr image, const std::string& xml)
{
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        QLOG("ERROR: bitmap font descriptor is no XML (", parsed.description(), " at offset ", parsed.offset,
             "); font not loaded");
        return nullptr;
    }
    pugi::xml_node root = doc.child("font");
    if (!root) {
        QLOG("ERROR: bitmap font descriptor has no <font> element; font not loaded");
        return nullptr;
    }

    std::shared_ptr<BitmapFont> font(new BitmapFont());
    font->_image = std::move(image);
    pugi::xml_node info = root.child("info");
    font->_face = info.attribute("face").value();
    font->_size = int(number(info, "size"));
    font->_bold = number(info, "bold") != 0;
    font->_italic = number(info, "italic") != 0;
    font->_lineHeight = number(root.child("common"), "lineHeight");

    int index = 0;
    for (pugi::xml_node ch : root.child("chars").children("char")) {
        ++index;
        std::optional<char32_t> code;
        pugi::xml_attribute letter = ch.attribute("letter");
        if (letter && *letter.value()) code = letterCharacter(letter.value());
        if (!code) {
            // The range is checked while the value is still a long, because the cast to char32_t
            // could turn a negative or huge id into some other character.
            if (auto id = parseInteger(ch.attribute("id").value()); id && *id >= 0 && *id <= 0x10FFFF)
                code = char32_t(*id);
        }
        if (!code) {
            QLOG("ERROR: bitmap font \"", font->_face, "\": char entry ", index,
                 " names no character (no usable letter or id); glyph skipped");
            continue;
        }
        BitmapGlyph g;
        g.code = *code;
        g.rect = {number(ch, "x"), number(ch, "y"), number(ch, "width"), number(ch, "height")};
        g.xOffset = number(ch, "xoffset");
        g.yOffset = number(ch, "yoffset");
        g.xAdvance = number(ch, "xadvance");
        if (g.rect.width < 0 || g.rect.height < 0) {
            QLOG("ERROR: bitmap font \"", font->_face, "\": char entry ", index, " has a negative size; glyph skipped");
            continue;
        }
        if (font->_byCode.count(g.code)) {
            QLOG("ERROR: bitmap font \"", font->_face, "\": char entry ", index, " repeats character ",
                 uint32_t(g.code), "; the first one is kept");
            continue;
        }
        // Skipped entries use up no id: if the third of four is rejected, the fourth gets tile 2.
        g.tileId = int(font->_glyphs.size());
        font->_byCode[g.code] = font->_glyphs.size();
        font->_glyphs.push_back(g);
    }
    // Empty rectangles, such as a space's, go in too; leaving one out would shift the tile ids
    // after it.
    std::vector<geom::Rectangle> rects;
    for (const auto& g : font->_glyphs) rects.push_back(g.rect);
    font->_tileset = display::Tileset::create(font->_image, rects);
    return font;
}

// The pointer refers into the font's own glyph list, so it must not outlive the font.
const BitmapGlyph* BitmapFont::glyph(char32_t c) const
{
    auto it = _byCode.find(c);
    return it == _byCode.end() ? nullptr : &_glyphs[it->second];
}

} // namespace platform::text

namespace platform::text {

std::shared_ptr<display::Tilemap> BitmapFont::sharedTilemap()
{
    // A display object has one parent: each label gets a map of its own, over the one shared tile set.
    int w = _image ? _image->width() : 0;
    int h = _image ? _image->height() : 0;
    return display::Tilemap::create(w, h, _tileset, true);
}

} // namespace platform::text
