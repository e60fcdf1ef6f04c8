#include "platform/serial/TextForm.h"

#include "platform/runtime/Base64.h"
#include "platform/runtime/Log.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::serial {

namespace {

// Each byte as it leaves the URL encoding of a Base64 text: itself, or "%" and two hexadecimal digits for the
// three characters of the alphabet the encoding changes ("+", "/" and the padding "=").
struct Escaped {
    char text[4];
    uint8_t length;
};

struct EscapeTable {
    Escaped entries[256];
    EscapeTable()
    {
        for (int c = 0; c < 256; ++c) entries[c] = {{static_cast<char>(c), 0, 0, 0}, 1};
        entries[static_cast<uint8_t>('+')] = {{'%', '2', 'B', 0}, 3};
        entries[static_cast<uint8_t>('/')] = {{'%', '2', 'F', 0}, 3};
        entries[static_cast<uint8_t>('=')] = {{'%', '3', 'D', 0}, 3};
    }
};

const EscapeTable& escapes()
{
    static const EscapeTable table;
    return table;
}

} // namespace

std::string TextForm::encode(std::span<const uint8_t> bytes)
{
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string base64 = runtime::Base64::encode(raw);
    // Of the Base64 alphabet the URL encoding changes only "+", "/" and "=": the same bytes as
    // runtime::UrlEncoding::encode gives for this text, written without a branch per character: every character
    // stores four bytes and moves on by its own length, into room for the longest result.
    const Escaped* table = escapes().entries;
    thread_local std::vector<char> room;
    if (room.size() < base64.size() * 3 + 4) room.resize(base64.size() * 3 + 4);
    char* at = room.data();
    for (char c : base64) {
        const Escaped& e = table[static_cast<uint8_t>(c)];
        std::memcpy(at, e.text, 4);
        at += e.length;
    }
    return std::string(room.data(), at);
}

std::optional<Bytes> TextForm::decode(std::string_view text)
{
    auto decoded = runtime::Base64::decode(text);
    if (!decoded) {
        QLOG("ERROR: dropped a message whose text is not Base64 (", text.size(), " characters)");
        return std::nullopt;
    }
    Bytes bytes(decoded->size());
    if (!bytes.empty()) std::memcpy(bytes.data(), decoded->data(), bytes.size());
    return bytes;
}

} // namespace platform::serial
