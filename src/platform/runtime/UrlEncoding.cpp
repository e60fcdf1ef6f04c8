/*
 * Turns text into percent-encoded form in one pass over its bytes. encode() asks isKept() about
 * each byte, copies it or writes three characters, so multi-byte UTF-8 sequences are escaped byte
 * by byte.
 */
#include "platform/runtime/UrlEncoding.h"

#include <cstring>

namespace platform::runtime {

bool UrlEncoding::isKept(unsigned char byte)
{
    static const char ENCODED[] = "\"#$%&+,/:;<=>?@[\\]^`{|}~";
    if (byte < 0x21 || byte > 0x7E) return false;
    return std::memchr(ENCODED, byte, sizeof ENCODED - 1) == nullptr;
}

std::string UrlEncoding::encode(std::string_view text)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // A plain char may be signed; without the cast, bytes from 0x80 up could give a negative
        // index into HEX.
        auto byte = static_cast<unsigned char>(c);
        if (isKept(byte)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            // High half first: byte 0x2F gives HEX[2] and HEX[15], so "/" becomes "%2F".
            out.push_back(HEX[byte >> 4]);
            out.push_back(HEX[byte & 0xF]);
        }
    }
    return out;
}

} // namespace platform::runtime
