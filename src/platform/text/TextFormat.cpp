/*
 * Overlays one partial format on another and supplies a complete starting format, so merging into
 * a copy of the defaults leaves no attribute unset.
 */
#include "platform/text/TextFormat.h"

namespace platform::text {

void TextFormat::merge(const TextFormat& other)
{
    if (other.font) font = other.font;
    if (other.size) size = other.size;
    if (other.color) color = other.color;
    // The test is for presence, not truth: a set false switches our bold off.
    if (other.bold) bold = other.bold;
    if (other.italic) italic = other.italic;
    if (other.underline) underline = other.underline;
    if (other.align) align = other.align;
    if (other.leading) leading = other.leading;
}

TextFormat TextFormat::defaults()
{
    TextFormat f("DejaVu Sans", 12.0, 0x000000);
    f.bold = false;
    f.italic = false;
    f.underline = false;
    f.align = ALIGN_LEFT;
    f.leading = 0.0;
    return f;
}

} // namespace platform::text
