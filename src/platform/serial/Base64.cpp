/*
 * Converts between bytes and Base64 text in groups of three bytes to four characters. Encoding
 * packs a group into 24 bits and looks up each 6 bits in the alphabet; decoding maps characters
 * back through sextet and collects their bits until a group is full. Both handle a short last
 * group separately.
 */
#include "platform/serial/Base64.h"

namespace platform::serial {

namespace {
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

std::string Base64::encode(std::span<const uint8_t> bytes)
{
    std::string text;
    // Rounds up to whole groups: 4 bytes make 2 groups, so 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        text += ALPHABET[v >> 18];
        text += ALPHABET[(v >> 12) & 63];
        text += ALPHABET[(v >> 6) & 63];
        text += ALPHABET[v & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest == 1) {
        // The byte is followed by zero bits to fill two characters: 0xFF gives the indexes 63 and
        // 48, so "/w==".
        uint32_t v = uint32_t(bytes[i]) << 16;
        text += ALPHABET[v >> 18];
        text += ALPHABET[(v >> 12) & 63];
        text += "==";
    } else if (rest == 2) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        text += ALPHABET[v >> 18];
        text += ALPHABET[(v >> 12) & 63];
        text += ALPHABET[(v >> 6) & 63];
        text += '=';
    }
    return text;
}

std::optional<Bytes> Base64::decode(std::string_view text)
{
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    // One leftover character carries 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    Bytes bytes;
    bytes.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int v = sextet(c);
        if (v < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            bytes.push_back(static_cast<uint8_t>(bits >> 16));
            bytes.push_back(static_cast<uint8_t>(bits >> 8));
            bytes.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 2) {
        // Two characters hold 12 bits, of which the low 4 are filler. With three characters there
        // are 18, and the low 2 are dropped.
        bytes.push_back(static_cast<uint8_t>(bits >> 4));
    } else if (count == 3) {
        bytes.push_back(static_cast<uint8_t>(bits >> 10));
        bytes.push_back(static_cast<uint8_t>(bits >> 2));
    }
    return bytes;
}

} // namespace platform::serial
