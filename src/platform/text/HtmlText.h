#pragma once
// The small HTML dialect of text fields: <b>, <i>, <u>, <br>, <p> (a paragraph break; its align is taken
// for the field), <font color="#RRGGBB" size="N" face="Name"> and the entities &amp; &lt; &gt; &quot; &apos;
// &nbsp; and &#N; / &#xN;. Unknown tags are dropped, their text kept; nothing in the input can fail the parse.

#include "platform/text/TextFormat.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::text {

class HtmlText {
public:
    struct Parsed {
        std::u32string chars;
        std::vector<TextFormat> formats; // one complete format per character
        std::optional<std::string> align;
    };

    // Characters and their formats, each starting from `base` (a complete format).
    static Parsed parse(const std::string& html, const TextFormat& base);
    // The text as HTML: runs that differ from `base` in boldness, italics, underline, colour, size or face are
    // wrapped in the matching tags; line breaks become <br>.
    static std::string format(const std::u32string& chars, const std::vector<TextFormat>& formats,
                              const TextFormat& base);
};

} // namespace platform::text
