#pragma once
// The text in which message bytes pass through the hosting page: Base64, then URL-encoded when sending;
// received text is plain Base64 (no URL decoding).

#include "platform/serial/ByteWriter.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::serial {

class TextForm {
public:
    static std::string encode(std::span<const uint8_t> bytes);
    // The same into `out`, whose room is kept for the next message.
    static void encode(std::span<const uint8_t> bytes, std::string& out);
    // The bytes, or nullopt (logged) for text that is not Base64.
    static std::optional<Bytes> decode(std::string_view text);
    // The same into `out`; false (logged, `out` unspecified) for text that is not Base64.
    static bool decode(std::string_view text, Bytes& out);
};

} // namespace platform::serial
