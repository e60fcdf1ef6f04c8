/*
 * Turns UTF-32 text and format runs into pango lines, then answers caret, hit-test and drawing
 * questions from the result. layout() comes first: it encodes the text to UTF-8, records the byte
 * offset of each character, gives pango the attributes and copies the line metrics into _lines.
 * Pango counts in bytes and 1/1024 pixels, callers in characters and pixels, so _byteOfChar and
 * charOfByte() translate between the two. Alignment offsets live in Line::x, outside pango, so
 * caretPosition() and draw() add them and indexAt() subtracts them.
 */
#include "platform/text/TextLayout.h"

#include "platform/text/Font.h"
#include "platform/text/Utf8.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform::text {

namespace {

double toPixels(int pangoUnits)
{
    return double(pangoUnits) / PANGO_SCALE;
}

// Pixel sizes a layout accepts; anything else (NaN, negative, absurd) falls back or is held in range, so pango
// units never overflow.
double fontPixels(std::optional<double> size)
{
    // Only an unset or non-finite size becomes 12; a size of -5 or 0 is held at 1.
    if (!size || !std::isfinite(*size)) return 12.0;
    return std::clamp(*size, 1.0, 1000.0);
}

// At this width the product with PANGO_SCALE is 1,024,000,000, which still fits an int.
constexpr double MAX_WIDTH = 1.0e6;

void addAttributes(PangoAttrList* list, const TextFormat& f, guint startByte, guint endByte)
{
    auto add = [&](PangoAttribute* a) {
        a->start_index = startByte;
        a->end_index = endByte;
        // The list takes ownership of the attribute, so it is not freed here.
        pango_attr_list_insert(list, a);
    };
    if (f.font) {
        Font::warnIfMissing(*f.font);
        add(pango_attr_family_new(f.font->c_str()));
    }
    // An absolute size is in pixels, not points, so screen resolution does not scale it: 12 px
    // becomes 12288 units.
    if (f.size) add(pango_attr_size_new_absolute(int(std::lround(fontPixels(f.size) * PANGO_SCALE))));
    uint32_t c = f.color.value_or(0);
    // Pango wants 16 bits per channel; times 257 maps 0xFF to exactly 0xFFFF and 0x80 to 0x8080.
    add(pango_attr_foreground_new(guint16(((c >> 16) & 0xFF) * 257), guint16(((c >> 8) & 0xFF) * 257),
                                  guint16((c & 0xFF) * 257)));
    // Normal weight is written out too, because the base font set in layout() is bold when the
    // first run is, and later runs must override that.
    add(pango_attr_weight_new(f.bold.value_or(false) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL));
    add(pango_attr_style_new(f.italic.value_or(false) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL));
    if (f.underline.value_or(false)) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
}

} // namespace

TextLayout::TextLayout()
{
    // One pango layout serves the whole life of the object and is refilled by each layout() call;
    // the destructor drops this reference.
    _layout = pango_layout_new(Font::pangoContext());
}

TextLayout::~TextLayout()
{
    if (_layout) g_object_unref(_layout);
}

void TextLayout::layout(const std::u32string& chars, const std::vector<Run>& runs, double availableWidth, bool wrap)
{
    ++_layoutCount;
    _utf8.clear();
    // One entry more than there are characters, so the end of the text has an offset too: "aé"
    // gives 0, 1, 3.
    _byteOfChar.assign(chars.size() + 1, 0);
    for (size_t i = 0; i < chars.size(); ++i) {
        _byteOfChar[i] = int(_utf8.size());
        _utf8 += Utf8::encode(chars[i]);
    }
    _byteOfChar[chars.size()] = int(_utf8.size());
    _empty = chars.empty();

    TextFormat first = runs.empty() ? TextFormat::defaults() : runs.front().format;
    // An empty text still needs a font for the caret's line height.
    PangoAttrList* attrs = pango_attr_list_new();
    if (runs.empty()) {
        addAttributes(attrs, first, 0, G_MAXUINT);
    } else {
        for (const auto& r : runs) {
            // Clamping keeps a run that reaches past the text inside the offset table; it then
            // covers fewer characters or none.
            size_t s = std::min(r.start, chars.size());
            size_t e = std::min(r.end, chars.size());
            guint sb = guint(_byteOfChar[s]);
            // The last run is left open-ended so that its format also covers the position after
            // the final byte, where a blank last line sits.
            guint eb = (&r == &runs.back()) ? G_MAXUINT : guint(_byteOfChar[e]);
            addAttributes(attrs, r.format, sb, eb);
        }
    }
    // The base font of the layout matters for empty lines: use the first run's.
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, first.font.value_or("DejaVu Sans").c_str());
    pango_font_description_set_absolute_size(desc, fontPixels(first.size) * PANGO_SCALE);
    if (first.bold.value_or(false)) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(_layout, desc);
    pango_font_description_free(desc);

    pango_layout_set_text(_layout, _utf8.c_str(), int(_utf8.size()));
    pango_layout_set_attributes(_layout, attrs);
    pango_attr_list_unref(attrs);
    double leading = first.leading.value_or(0.0);
    leading = std::isfinite(leading) ? std::clamp(leading, -1000.0, 1000.0) : 0.0;
    pango_layout_set_spacing(_layout, int(std::lround(leading * PANGO_SCALE)));
    // A non-finite width becomes 0, which turns wrapping off below and leaves every line at x 0.
    availableWidth = std::isfinite(availableWidth) ? std::clamp(availableWidth, 0.0, MAX_WIDTH) : 0.0;
    // Without a wrap width pango would align lines against the widest one rather than
    // availableWidth, so it stays left-aligned and the offsets are computed at the end.
    pango_layout_set_alignment(_layout, PANGO_ALIGN_LEFT);
    const std::string align = first.align.value_or(TextFormat::ALIGN_LEFT);
    if (wrap && availableWidth > 0) {
        pango_layout_set_width(_layout, int(availableWidth * PANGO_SCALE));
        pango_layout_set_wrap(_layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_justify(_layout, align == TextFormat::ALIGN_JUSTIFY);
    } else {
        // A width of -1 means no wrapping: lines end only at breaks in the text.
        pango_layout_set_width(_layout, -1);
        pango_layout_set_justify(_layout, false);
    }

    // Lines with their vertical ranges and our own alignment offsets.
    _lines.clear();
    _textWidth = 0;
    PangoLayoutIter* iter = pango_layout_get_iter(_layout);
    do {
        PangoLayoutLine* pl = pango_layout_iter_get_line_readonly(iter);
        int y0 = 0, y1 = 0;
        // These ranges share out the full height, spacing included, without gaps, so a line's
        // bottom is the next line's top; indexAt() relies on that.
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        PangoRectangle logical;
        pango_layout_line_get_extents(pl, nullptr, &logical);
        Line line;
        line.start = charOfByte(pl->start_index);
        line.top = toPixels(y0);
        line.height = toPixels(y1 - y0);
        line.baseline = toPixels(pango_layout_iter_get_baseline(iter) - y0);
        line.width = toPixels(logical.width);
        _textWidth = std::max(_textWidth, line.width);
        _lines.push_back(line);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    // Ends need the next line's start, hence a second pass. Break characters fall to the line they
    // close: "ab\ncd" gives [0, 3) and [3, 5).
    for (size_t i = 0; i < _lines.size(); ++i)
        _lines[i].end = i + 1 < _lines.size() ? _lines[i + 1].start : chars.size();

    PangoRectangle logical;
    pango_layout_get_extents(_layout, nullptr, &logical);
    // Pango gives empty text the height of one line. The reported size is 0, but _lines keeps that
    // line for the caret.
    _textHeight = _empty ? 0.0 : toPixels(logical.height);
    if (_empty) _textWidth = 0;

    double room = availableWidth > 0 ? availableWidth : 0;
    for (auto& line : _lines) {
        double free = std::max(0.0, room - line.width);
        if (align == TextFormat::ALIGN_CENTER)
            line.x = std::floor(free / 2);
        else if (align == TextFormat::ALIGN_RIGHT)
            line.x = free;
        else
            line.x = 0;
    }
}

size_t TextLayout::charOfByte(int byteIndex) const
{
    // Finds the first character starting at or after the byte, so a byte inside a multi-byte
    // character yields the following one. With offsets 0, 1, 3, byte 2 gives character 2; bytes
    // past the end give the text length.
    auto it = std::lower_bound(_byteOfChar.begin(), _byteOfChar.end(), byteIndex);
    if (it == _byteOfChar.end()) return _byteOfChar.size() - 1;
    return size_t(it - _byteOfChar.begin());
}

size_t TextLayout::lineOfIndex(size_t index) const
{
    for (size_t i = 0; i < _lines.size(); ++i) {
        if (index < _lines[i].end) return i;
        // A break character ends its line: the index after it belongs to the next line.
    }
    return _lines.empty() ? 0 : _lines.size() - 1;
}

void TextLayout::caretPosition(size_t index, double& x, double& top, double& height) const
{
    // Relies on an earlier layout() call: the table then has at least one entry, even for empty
    // text.
    size_t n = _byteOfChar.size() - 1;
    index = std::min(index, n);
    size_t li = lineOfIndex(index);
    int lineNo = 0, xPos = 0;
    // FALSE asks for the leading edge, the side where a caret before the character stands.
    pango_layout_index_to_line_x(_layout, _byteOfChar[index], FALSE, &lineNo, &xPos);
    // pango puts the index right after a line break at the end of the line above; keep our line.
    if (size_t(lineNo) != li && li < _lines.size()) {
        lineNo = int(li);
        xPos = 0;
    }
    if (_lines.empty()) {
        x = 0;
        top = 0;
        height = 0;
        return;
    }
    const Line& line = _lines[std::min(size_t(lineNo), _lines.size() - 1)];
    x = line.x + toPixels(xPos);
    top = line.top;
    height = line.height;
}

size_t TextLayout::indexAt(double x, double y) const
{
    if (_lines.empty()) return 0;
    // Points above the text stay on the first line and points below it end on the last.
    size_t li = 0;
    while (li + 1 < _lines.size() && y >= _lines[li + 1].top) ++li;
    const Line& line = _lines[li];
    PangoLayoutLine* pl = pango_layout_get_line_readonly(_layout, int(li));
    if (!pl) return line.start;
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(pl, int((x - line.x) * PANGO_SCALE), &index, &trailing);
    // Pango names the character under the point; trailing is non-zero when the point is in its far
    // half, which moves the boundary past it.
    size_t c = charOfByte(index) + size_t(trailing);
    // Never past the line's own break character.
    size_t last = line.end;
    // The end index of a line that is not the last already belongs to the next one, so returning
    // it would make the caret jump down a line.
    if (li + 1 < _lines.size() && last > line.start) last = line.end - 1;
    return std::clamp(c, line.start, std::max(line.start, last));
}

void TextLayout::draw(cairo_t* cr, double originX, double originY, size_t firstLine, double maxHeight) const
{
    if (_empty || firstLine >= _lines.size()) return;
    double base = _lines[firstLine].top;
    for (size_t i = firstLine; i < _lines.size(); ++i) {
        const Line& line = _lines[i];
        double top = line.top - base;
        // Only the top is tested: with tops 0, 14, 28, 42 and a limit of 30, three lines are drawn
        // and the third may extend below the limit.
        if (maxHeight >= 0 && top >= maxHeight) break;
        PangoLayoutLine* pl = pango_layout_get_line_readonly(_layout, int(i));
        if (!pl) break;
        // Pango draws a line from its left end on the baseline, not from its top corner.
        cairo_move_to(cr, originX + line.x, originY + top + line.baseline);
        pango_cairo_show_layout_line(cr, pl);
    }
}

} // namespace platform::text
