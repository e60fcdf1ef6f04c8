/*
 * Converts between UTF-8 bytes and code points. Decoding, stepping and offset lookup all go
 * through decodeOne(), so they agree on where characters begin, even in malformed input. Both
 * directions put U+FFFD in place of surrogates and values above 0x10FFFF.
 */
#include "platform/text/Utf8.h"

namespace platform::text {

namespace {
// Decodes one code point at bytes[i]; returns the number of bytes used (at least 1).
size_t decodeOne(std::string_view bytes, size_t i, char32_t& out)
{
    // The lead byte gives the count of continuation bytes and the top bits; each continuation adds
    // six more. E2 82 AC runs 0x2, 0x82, 0x20AC.
    auto b0 = static_cast<unsigned char>(bytes[i]);
    size_t need = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        out = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        need = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        need = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        need = 3;
        cp = b0 & 0x07;
    } else {
        // Stray continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up cannot start a character.
        out = 0xFFFD;
        return 1;
    }
    // A sequence cut off by the end uses up just its lead byte, so a final E2 82 decodes as two
    // U+FFFD.
    if (i + need >= bytes.size()) {
        out = 0xFFFD;
        return 1;
    }
    for (size_t k = 1; k <= need; ++k) {
        auto b = static_cast<unsigned char>(bytes[i + k]);
        if ((b & 0xC0) != 0x80) {
            out = 0xFFFD;
            return 1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Smallest value that needs each count of continuation bytes. Longer spellings are refused: C0
    // 80 decodes to 0, below 0x80.
    static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        out = 0xFFFD;
        return 1;
    }
    out = cp;
    return need + 1;
}
} // namespace

size_t Utf8::next(std::string_view bytes, size_t at, char32_t& out)
{
    return decodeOne(bytes, at, out);
}

std::u32string Utf8::decode(std::string_view bytes)
{
    std::u32string out;
    // An upper bound, since each character takes at least one byte.
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t c;
        i += decodeOne(bytes, i, c);
        out.push_back(c);
    }
    return out;
}

std::string Utf8::encode(std::u32string_view chars)
{
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) {
        // A malformed byte does not survive decode and encode: it returns as the three bytes of
        // U+FFFD.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

size_t Utf8::byteOffset(std::string_view bytes, size_t index)
{
    size_t i = 0;
    // For "aéb", index 2 gives byte 3; an index past the end gives the byte length.
    for (size_t n = 0; n < index && i < bytes.size(); ++n) {
        char32_t c;
        i += decodeOne(bytes, i, c);
    }
    return i;
}

} // namespace platform::text
