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
    // The bytes, or nullopt (logged) for text that is not Base64.
    static std::optional<Bytes> decode(std::string_view text);
};

} // namespace platform::serial
