/*
 * Makes a bitmap font in three passes over one list of cells: measure each distinct character with
 * Pango, pack the inked ones into rows on a page, then draw them in white with Cairo. The drawn
 * alpha is copied into the result's page image, and the same cells are written out as XML. Packing
 * has to finish before drawing because the page height follows from it.
 */
#include "platform/text/BitmapFontGenerator.h"

#include "platform/runtime/Log.h"
#include "platform/text/Font.h"
#include "platform/text/Utf8.h"

#include <pango/pangocairo.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace platform::text {

namespace {

// A cell with w and h of 0 has no ink, like a space: it is neither packed nor drawn, but still
// gets a descriptor entry for its advance.
struct Cell {
    char32_t code;
    PangoRectangle ink; // pixels, relative to the line's top-left
    int advance;
    int x = 0, y = 0, w = 0, h = 0; // place on the page
};

} // namespace

BitmapFontGenerator::Result BitmapFontGenerator::generate(const Options& options)
{
    Result result;
    PangoLayout* layout = pango_layout_new(Font::pangoContext());
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, options.family.c_str());
    // An absolute size is in device units and so does not depend on the screen resolution; Pango
    // counts in 1/PANGO_SCALE of a unit.
    pango_font_description_set_absolute_size(desc, options.pixelSize * PANGO_SCALE);
    if (options.bold) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, desc);
    // The layout keeps its own copy of the description, so this one can be freed at once.
    pango_font_description_free(desc);
    Font::warnIfMissing(options.family);

    // Measure every glyph and the line.
    std::vector<Cell> cells;
    int lineHeight = 0, baseline = 0;
    for (char32_t c : options.characters) {
        // A repeated character would take page space twice, and the reader would log and drop its
        // second entry.
        if (std::any_of(cells.begin(), cells.end(), [c](const Cell& k) { return k.code == c; })) continue;
        std::string s = Utf8::encode(c);
        pango_layout_set_text(layout, s.c_str(), int(s.size()));
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        // The line must fit the tallest character, so height and baseline are the maximum over all
        // of them, blanks included.
        lineHeight = std::max(lineHeight, logical.height);
        baseline = std::max(baseline, pango_layout_get_baseline(layout) / PANGO_SCALE);
        Cell cell{c, ink, logical.width};
        // Padding goes on both sides: ink of 20 by 30 with a padding of 2 takes a cell of 24 by
        // 34.
        if (ink.width > 0 && ink.height > 0) {
            cell.w = ink.width + 2 * options.padding;
            cell.h = ink.height + 2 * options.padding;
        }
        cells.push_back(cell);
    }

    // Shelf packing in rows of the page width.
    int penX = 0, penY = 0, rowH = 0;
    // One empty pixel separates neighbours and rows. On a 512-pixel page, three cells of 200 by 34
    // go to x 0 and 201, and the third, which would end at 602, starts a new row at y 35.
    for (auto& cell : cells) {
        if (cell.w == 0) continue;
        if (penX + cell.w > options.pageWidth) {
            penX = 0;
            penY += rowH + 1;
            rowH = 0;
        }
        cell.x = penX;
        cell.y = penY;
        penX += cell.w + 1;
        rowH = std::max(rowH, cell.h);
    }
    int pageH = penY + rowH;
    // Characters that are all blank leave the height at 0, so a request for spaces alone also
    // fails here.
    if (cells.empty() || pageH <= 0) {
        g_object_unref(layout);
        QLOG("ERROR: no glyph of \"", options.family, "\" could be rendered; no bitmap font made");
        return result;
    }
    // The height is rounded up to a power of two: 69 rows of pixels make a page 128 high.
    int pageHeight = 1;
    while (pageHeight < pageH) pageHeight *= 2;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, options.pageWidth, pageHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (const auto& cell : cells) {
        if (cell.w == 0) continue;
        std::string s = Utf8::encode(cell.code);
        pango_layout_set_text(layout, s.c_str(), int(s.size()));
        // Ink seldom starts at the layout's origin, so the origin is moved back by the ink offset.
        // With cell.x 201, padding 2 and ink.x 3, the layout is drawn at 200 and its ink begins at
        // 203, just inside the padding.
        cairo_move_to(cr, cell.x + options.padding - cell.ink.x, cell.y + options.padding - cell.ink.y);
        pango_cairo_show_layout(cr, layout);
    }
    cairo_destroy(cr);
    // Cairo may still hold pending drawing; the flush must come before the pixels are read
    // directly.
    cairo_surface_flush(surface);
    result.page = display::BitmapData::create(options.pageWidth, pageHeight, true, 0);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < pageHeight; ++y) {
        // Rows are found by the stride, in bytes, which Cairo may make larger than the width times
        // four.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(src + size_t(y) * size_t(stride));
        for (int x = 0; x < options.pageWidth; ++x) {
            uint32_t a = row[x] >> 24; // white glyphs: the shape is all in alpha
            // Cairo's colours are premultiplied, so a half-covered white pixel is the grey
            // 0x80808080. It is stored as 0x80FFFFFF, keeping edges white with only their alpha
            // reduced.
            result.page->mutableData()[size_t(y) * size_t(options.pageWidth) + size_t(x)] =
                a ? ((a << 24) | 0xFFFFFF) : 0;
        }
    }
    result.page->markChanged();
    cairo_surface_destroy(surface);
    g_object_unref(layout);

    // The descriptor, in the layout the reader expects.
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    auto font = doc.append_child("font");
    auto info = font.append_child("info");
    info.append_attribute("face") = options.face.c_str();
    // Rounded to a whole number because BitmapFont reads a fractional attribute as 0.
    info.append_attribute("size") = int(std::lround(options.pixelSize));
    info.append_attribute("bold") = options.bold ? 1 : 0;
    info.append_attribute("italic") = 0;
    info.append_attribute("padding") = (std::to_string(options.padding) + "," + std::to_string(options.padding) + "," +
                                        std::to_string(options.padding) + "," + std::to_string(options.padding))
                                           .c_str();
    auto common = font.append_child("common");
    common.append_attribute("lineHeight") = lineHeight;
    common.append_attribute("base") = baseline;
    common.append_attribute("scaleW") = options.pageWidth;
    common.append_attribute("scaleH") = pageHeight;
    common.append_attribute("pages") = 1;
    auto page = font.append_child("pages").append_child("page");
    page.append_attribute("id") = 0;
    page.append_attribute("file") = options.pageFile.c_str();
    auto chars = font.append_child("chars");
    chars.append_attribute("count") = int(cells.size());
    for (const auto& cell : cells) {
        auto ch = chars.append_child("char");
        ch.append_attribute("id") = unsigned(cell.code);
        ch.append_attribute("x") = cell.x;
        ch.append_attribute("y") = cell.y;
        ch.append_attribute("width") = cell.w;
        ch.append_attribute("height") = cell.h;
        // The picture starts one padding before the ink, so the offset is reduced by that much:
        // ink.x 3 with padding 2 gives 1, and the ink again lands at 3. The advance below stays
        // free of padding, so spacing is that of the face.
        ch.append_attribute("xoffset") = cell.w ? cell.ink.x - options.padding : 0;
        ch.append_attribute("yoffset") = cell.h ? cell.ink.y - options.padding : 0;
        ch.append_attribute("xadvance") = cell.advance;
        ch.append_attribute("page") = 0;
        ch.append_attribute("chnl") = 15;
        // Other characters are written as they are; pugixml escapes '&' or '<' on saving and the
        // parser undoes it, so the reader gets one character back.
        std::string letter = cell.code == U' ' ? "space" : Utf8::encode(cell.code);
        ch.append_attribute("letter") = letter.c_str();
    }
    std::ostringstream out;
    doc.save(out, "  ");
    result.xml = out.str();
    result.glyphs = int(cells.size());
    return result;
}

} // namespace platform::text
