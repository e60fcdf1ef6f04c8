/*
 * Turns a style name into its enum value by exact, case-sensitive comparison, with NONE for every
 * unmatched string.
 */
#include "platform/text/TextBorderStyle.h"

namespace platform::text {

TextBorderStyle textBorderStyleFromName(const std::string& name)
{
    if (name == "Shadow") return TextBorderStyle::SHADOW;
    if (name == "Outline") return TextBorderStyle::OUTLINE;
    if (name == "OutlineFast") return TextBorderStyle::OUTLINE_FAST;
    return TextBorderStyle::NONE;
}

} // namespace platform::text
