#pragma once
// Base64 with the standard alphabet (A-Z a-z 0-9 + /). Encoding pads with "=" to a multiple of four
// characters; decoding removes trailing "=" first, so padded and unpadded text give the same bytes.

#include "platform/serial/ByteWriter.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::serial {

class Base64 {
public:
    static std::string encode(std::span<const uint8_t> bytes);
    // nullopt for text with a character outside the alphabet, an "=" before the end, or a length that no
    // byte sequence encodes to (one character left over).
    static std::optional<Bytes> decode(std::string_view text);
};

} // namespace platform::serial
