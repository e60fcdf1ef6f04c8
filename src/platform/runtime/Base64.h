#pragma once
// Base64 with the standard alphabet (A-Z a-z 0-9 + /). Encoding pads with "="; decoding takes padded and
// unpadded text alike.

#include <optional>
#include <string>
#include <string_view>

namespace platform::runtime {

class Base64 {
public:
    // Bytes -> text.
    static std::string encode(std::string_view bytes);
    // Text -> bytes. Trailing "=" are dropped first; a character outside the alphabet, a "=" inside the text or a
    // length that no encoding gives (one character past a group of four) -> nothing.
    static std::optional<std::string> decode(std::string_view text);
};

} // namespace platform::runtime
