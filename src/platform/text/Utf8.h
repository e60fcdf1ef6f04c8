#pragma once
// UTF-8 helpers for the text classes: code points to bytes and back, and character (code point) counting.
// Malformed bytes decode as U+FFFD one byte at a time, so no input can make a loop stall or read past the end.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

class Utf8 {
public:
    static std::u32string decode(std::string_view bytes);
    // Decodes the code point at byte `at` (below bytes.size()) into `out`; returns the bytes it took (at least 1).
    static size_t next(std::string_view bytes, size_t at, char32_t& out);
    static std::string encode(std::u32string_view chars);
    static std::string encode(char32_t c) { return encode(std::u32string_view(&c, 1)); }
    // Byte offset of character index `index` (clamped to the end).
    static size_t byteOffset(std::string_view bytes, size_t index);
    static size_t length(std::string_view bytes) { return decode(bytes).size(); }
};

} // namespace platform::text
