#include "platform/serial/TextForm.h"

#include "platform/runtime/Base64.h"
#include "platform/runtime/Log.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::serial {

namespace {

// The Base64 alphabet of runtime::Base64, and each of its characters as the URL encoding leaves it: itself, or "%"
// and two hexadecimal digits for the two that the encoding changes ("+" and "/"); the padding "=" is "%3D".
const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct Escaped {
    char text[4];
    uint8_t length;
};

struct SymbolTable {
    Escaped symbols[64];
    SymbolTable()
    {
        for (int k = 0; k < 62; ++k) symbols[k] = {{ALPHABET[k], 0, 0, 0}, 1};
        symbols[62] = {{'%', '2', 'B', 0}, 3};
        symbols[63] = {{'%', '2', 'F', 0}, 3};
    }
};

const Escaped* symbols()
{
    static const SymbolTable table;
    return table.symbols;
}

// Every pair of sextets as its two characters, for the groups that hold neither of the escaped ones.
struct PairTable {
    char pairs[4096][2];
    PairTable()
    {
        for (int a = 0; a < 64; ++a)
            for (int b = 0; b < 64; ++b) {
                pairs[a * 64 + b][0] = ALPHABET[a];
                pairs[a * 64 + b][1] = ALPHABET[b];
            }
    }
};

const PairTable& pairTable()
{
    static const PairTable table;
    return table;
}

// Whether any of the four sextets of a group is 62 or 63 (bits 1 to 5 all set): with those bits inverted, a field
// is zero only then, and adding 31 to each field carries out of it otherwise.
inline bool hasEscape(uint32_t group)
{
    constexpr uint32_t FIELDS = 0x3Eu << 18 | 0x3Eu << 12 | 0x3Eu << 6 | 0x3Eu;
    constexpr uint32_t ADD = 0x1Fu << 19 | 0x1Fu << 13 | 0x1Fu << 7 | 0x1Fu << 1;
    constexpr uint32_t CARRIES = 1u << 24 | 1u << 18 | 1u << 12 | 1u << 6;
    return (((~group & FIELDS) + ADD) & CARRIES) != CARRIES;
}

// The same test on the eight sextets of two groups at once (the low 48 bits).
constexpr uint64_t inEverySextet(uint64_t bits)
{
    uint64_t all = 0;
    for (int k = 0; k < 8; ++k) all |= bits << (6 * k);
    return all;
}

inline bool hasEscape2(uint64_t groups)
{
    constexpr uint64_t FIELDS = inEverySextet(0x3E);
    constexpr uint64_t CARRIES = inEverySextet(0x40);
    return (((~groups & FIELDS) + FIELDS) & CARRIES) != CARRIES;
}

// Eight bytes as a big-endian number: the first byte in the top bits.
inline uint64_t loadBE64(const uint8_t* at)
{
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, at, sizeof word);
        word = __builtin_bswap64(word);
    } else if constexpr (std::endian::native == std::endian::big) {
        std::memcpy(&word, at, sizeof word);
    } else {
        for (int k = 0; k < 8; ++k) word = word << 8 | at[k];
    }
    return word;
}

// Writes the characters of one group of three bytes: most groups straight from the pair table.
inline char* putGroup(char* at, uint32_t group, const Escaped* table, const PairTable& pairs)
{
    if (!hasEscape(group)) {
        std::memcpy(at, pairs.pairs[group >> 12], 2);
        std::memcpy(at + 2, pairs.pairs[group & 0xFFF], 2);
        return at + 4;
    }
    for (uint32_t s : {(group >> 18) & 63, (group >> 12) & 63, (group >> 6) & 63, group & 63}) {
        std::memcpy(at, table[s].text, 4);
        at += table[s].length;
    }
    return at;
}

} // namespace

std::string TextForm::encode(std::span<const uint8_t> bytes)
{
    std::string text;
    encode(bytes, text);
    return text;
}

void TextForm::encode(std::span<const uint8_t> bytes, std::string& out)
{
    // Base64 and its URL encoding in one pass: the same text as runtime::UrlEncoding::encode gives for
    // runtime::Base64::encode of the bytes, written into room for the longest result (every character escaped),
    // which is kept from one message to the next.
    thread_local std::vector<char> room;
    size_t groups = (bytes.size() + 2) / 3;
    if (room.size() < groups * 12 + 4) room.resize(groups * 12 + 4);
    const Escaped* table = symbols();
    const PairTable& pairs = pairTable();
    const uint8_t* in = bytes.data();
    size_t n = bytes.size();
    char* at = room.data();
    size_t i = 0;
    // Two groups from one eight-byte load while eight bytes are left, then one at a time.
    for (; i + 8 <= n; i += 6) {
        uint64_t word = loadBE64(in + i) >> 16;
        if (!hasEscape2(word)) {
            std::memcpy(at, pairs.pairs[(word >> 36) & 0xFFF], 2);
            std::memcpy(at + 2, pairs.pairs[(word >> 24) & 0xFFF], 2);
            std::memcpy(at + 4, pairs.pairs[(word >> 12) & 0xFFF], 2);
            std::memcpy(at + 6, pairs.pairs[word & 0xFFF], 2);
            at += 8;
            continue;
        }
        at = putGroup(at, static_cast<uint32_t>(word >> 24), table, pairs);
        at = putGroup(at, static_cast<uint32_t>(word) & 0xFFFFFF, table, pairs);
    }
    for (; i + 3 <= n; i += 3)
        at = putGroup(at, (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | uint32_t(in[i + 2]), table, pairs);
    size_t rest = n - i;
    if (rest > 0) {
        uint32_t group = uint32_t(in[i]) << 16;
        if (rest == 2) group |= uint32_t(in[i + 1]) << 8;
        for (uint32_t s : {(group >> 18) & 63, (group >> 12) & 63}) {
            std::memcpy(at, table[s].text, 4);
            at += table[s].length;
        }
        if (rest == 2) {
            uint32_t s = (group >> 6) & 63;
            std::memcpy(at, table[s].text, 4);
            at += table[s].length;
        } else {
            std::memcpy(at, "%3D", 3);
            at += 3;
        }
        std::memcpy(at, "%3D", 3);
        at += 3;
    }
    out.assign(room.data(), static_cast<size_t>(at - room.data()));
}

std::optional<Bytes> TextForm::decode(std::string_view text)
{
    Bytes bytes;
    if (!decode(text, bytes)) return std::nullopt;
    return bytes;
}

bool TextForm::decode(std::string_view text, Bytes& out)
{
    if (runtime::Base64::decode(text, out)) return true;
    QLOG("ERROR: dropped a message whose text is not Base64 (", text.size(), " characters)");
    return false;
}

} // namespace platform::serial
