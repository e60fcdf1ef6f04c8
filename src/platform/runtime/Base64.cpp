/*
 * Turns bytes into Base64 text and back through two workers, encodeAt and decodeInto, which the
 * public overloads wrap. Both move 24-bit groups, three bytes on one side and four six-bit
 * characters on the other, and treat a short tail after the main loop. The output is sized before
 * the workers run their loops, because they store through raw pointers that cannot grow it.
 */
#include "platform/runtime/Base64.h"

#include <array>

namespace platform::runtime {

namespace {
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of each character, 0xFF for one outside the alphabet.
constexpr std::array<uint8_t, 256> makeSextets()
{
    std::array<uint8_t, 256> table{};
    for (auto& v : table) v = 0xFF;
    // The cast to uint8_t keeps the index non-negative whether or not char is signed; decoding
    // reads its input as unsigned bytes for the same reason.
    for (int k = 0; k < 64; ++k) table[static_cast<uint8_t>(ALPHABET[k])] = static_cast<uint8_t>(k);
    return table;
}
constexpr std::array<uint8_t, 256> SEXTETS = makeSextets();

// Writes the text of `bytes` at `out`, which has room for (size + 2) / 3 * 4 characters.
void encodeAt(std::string_view bytes, char* out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t group = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | uint32_t(in[i + 2]);
        out[0] = ALPHABET[(group >> 18) & 63];
        out[1] = ALPHABET[(group >> 12) & 63];
        out[2] = ALPHABET[(group >> 6) & 63];
        out[3] = ALPHABET[group & 63];
        out += 4;
    }
    size_t rest = n - i;
    if (rest > 0) {
        // The missing low bytes stay zero, so the last character's spare bits are zero too: the
        // single byte 0x4D gives sextets 19 and 16, written "TQ==".
        uint32_t group = uint32_t(in[i]) << 16;
        if (rest == 2) group |= uint32_t(in[i + 1]) << 8;
        out[0] = ALPHABET[(group >> 18) & 63];
        out[1] = ALPHABET[(group >> 12) & 63];
        out[2] = rest == 2 ? ALPHABET[(group >> 6) & 63] : '=';
        out[3] = '=';
    }
}

// Decodes into `out` (any container of bytes or chars), sized here to the decoded length.
template <typename Out> bool decodeInto(std::string_view text, Out& out)
{
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    size_t n = text.size();
    if (n % 4 == 1) return false;
    // A tail of two or three characters adds one or two bytes: seven characters give 7 / 4 * 3 + 2
    // = 5.
    out.resize(n / 4 * 3 + (n % 4 == 0 ? 0 : n % 4 - 1));
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    auto* at = reinterpret_cast<unsigned char*>(out.data());
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t a = SEXTETS[in[i]], b = SEXTETS[in[i + 1]], c = SEXTETS[in[i + 2]], d = SEXTETS[in[i + 3]];
        // Real sextets end at 63, so bit 7 can come only from the 0xFF marker and one OR tests all
        // four characters.
        if ((a | b | c | d) & 0x80) return false;
        uint32_t group = (a << 18) | (b << 12) | (c << 6) | d;
        at[0] = static_cast<unsigned char>(group >> 16);
        at[1] = static_cast<unsigned char>(group >> 8);
        at[2] = static_cast<unsigned char>(group);
        at += 3;
    }
    // A tail of two or three characters holds one or two bytes; its spare low bits are not looked at.
    size_t rest = n - i;
    if (rest > 0) {
        uint32_t group = 0;
        for (size_t k = 0; k < rest; ++k) {
            uint32_t v = SEXTETS[in[i + k]];
            if (v & 0x80) return false;
            // Shifts of 18, 12 and 6 put the tail where a full group has its first characters, so
            // the bytes come out of the same positions.
            group |= v << (18 - 6 * k);
        }
        at[0] = static_cast<unsigned char>(group >> 16);
        if (rest == 3) at[1] = static_cast<unsigned char>(group >> 8);
    }
    return true;
}
} // namespace

std::string Base64::encode(std::string_view bytes)
{
    std::string out;
    encode(bytes, out);
    return out;
}

void Base64::encode(std::string_view bytes, std::string& out)
{
    // Rounds up to whole groups, padding included: four bytes take (4 + 2) / 3 * 4 = 8 characters.
    out.resize((bytes.size() + 2) / 3 * 4);
    encodeAt(bytes, out.data());
}

std::optional<std::string> Base64::decode(std::string_view text)
{
    std::string out;
    if (!decodeInto(text, out)) return std::nullopt;
    return out;
}

bool Base64::decode(std::string_view text, std::string& out)
{
    return decodeInto(text, out);
}

bool Base64::decode(std::string_view text, std::vector<uint8_t>& out)
{
    return decodeInto(text, out);
}

} // namespace platform::runtime
