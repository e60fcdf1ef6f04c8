#pragma once
// Base64 with the standard alphabet (A-Z a-z 0-9 + /). Encoding pads with "="; decoding takes padded and
// unpadded text alike. The forms that take an output buffer overwrite it and keep its capacity, so a caller that
// codes a message every tick allocates nothing once the buffer has grown to the message's size.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::runtime {

class Base64 {
public:
    // Bytes -> text.
    static std::string encode(std::string_view bytes);
    static void encode(std::string_view bytes, std::string& out);
    // Text -> bytes. Trailing "=" are dropped first; a character outside the alphabet, a "=" inside the text or a
    // length that no encoding gives (one character past a group of four) -> nothing.
    static std::optional<std::string> decode(std::string_view text);
    // The same into `out`; false (and `out` unspecified) for text that is not Base64.
    static bool decode(std::string_view text, std::string& out);
    static bool decode(std::string_view text, std::vector<uint8_t>& out);
};

} // namespace platform::runtime
