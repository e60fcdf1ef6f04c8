#include "platform/serial/TextForm.h"

#include "platform/runtime/Base64.h"
#include "platform/runtime/Log.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUARVEL_TEXTFORM_SSSE3 1
#endif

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

#if QUARVEL_TEXTFORM_SSSE3
// Four groups at a time (twelve bytes, read as sixteen) while sixteen bytes are left: the sixteen sextets are
// cut out and turned into their characters together, and a stretch that holds an escaped one is written group
// by group. Returns the bytes consumed. Only for processors with SSSE3 (asked once, below).
__attribute__((target("ssse3"))) size_t encodeQuads(const uint8_t* in, size_t n, char*& out, const Escaped* table,
                                                    const PairTable& pairs)
{
    // Each group's bytes b0 b1 b2 into a 32-bit lane as b1 b0 b2 b1, from which two multiplies shift the four
    // sextets into the lane's four bytes, first sextet lowest.
    const __m128i order = _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
    const __m128i highMask = _mm_set1_epi32(0x0FC0FC00);
    const __m128i highShift = _mm_set1_epi32(0x04000040);
    const __m128i lowMask = _mm_set1_epi32(0x003F03F0);
    const __m128i lowShift = _mm_set1_epi32(0x01000010);
    // The character of sextet s is s plus an offset chosen by its range: 0-25, 26-51, 52-61 (62 and 63 are
    // escaped and never taken from here).
    const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                          '0' - 52, '0' - 52, '0' - 52, '0' - 52, 0, 0, 'A', 0, 0);
    char* at = out;
    size_t i = 0;
    for (; i + 16 <= n; i += 12) {
        __m128i word = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), order);
        __m128i high = _mm_mulhi_epu16(_mm_and_si128(word, highMask), highShift);
        __m128i low = _mm_mullo_epi16(_mm_and_si128(word, lowMask), lowShift);
        __m128i sextets = _mm_or_si128(high, low);
        if (_mm_movemask_epi8(_mm_cmpgt_epi8(sextets, _mm_set1_epi8(61))) != 0) {
            for (const uint8_t* group = in + i; group < in + i + 12; group += 3)
                at = putGroup(at, (uint32_t(group[0]) << 16) | (uint32_t(group[1]) << 8) | uint32_t(group[2]), table,
                              pairs);
            continue;
        }
        __m128i range = _mm_subs_epu8(sextets, _mm_set1_epi8(51));
        range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), sextets), _mm_set1_epi8(13)));
        __m128i text = _mm_add_epi8(_mm_shuffle_epi8(offsets, range), sextets);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), text);
        at += 16;
    }
    out = at;
    return i;
}

bool hasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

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
#if QUARVEL_TEXTFORM_SSSE3
    if (hasSsse3()) i = encodeQuads(in, n, at, table, pairs);
#endif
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
