/*
 * Percent-encodes text byte by byte, so a multi-byte character becomes several escapes.
 */
#include "platform/serial/UrlEncoding.h"

namespace platform::serial {

namespace {
constexpr std::string_view ESCAPED = "\"#$%&+,/:;<=>?@[\\]^`{|}~";
constexpr char HEX[] = "0123456789ABCDEF";
} // namespace

std::string UrlEncoding::encode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, so that bytes above 0x7F fail the range test and their high digit indexes HEX
        // correctly: 0xC3 gives "%C3".
        auto byte = static_cast<uint8_t>(c);
        if (byte >= 0x21 && byte <= 0x7E && ESCAPED.find(c) == std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += HEX[byte >> 4];
            out += HEX[byte & 15];
        }
    }
    return out;
}

} // namespace platform::serial
