/*
 * Copies text and raw memory into a byte vector and back with no conversion, so zero bytes and
 * invalid UTF-8 survive.
 */
#include "platform/net/ByteArray.h"

namespace platform::net {

ByteArray ByteArray::fromString(std::string_view text)
{
    ByteArray bytes;
    bytes.writeUTFBytes(text);
    return bytes;
}

void ByteArray::writeBytes(const uint8_t* bytes, size_t count)
{
    // An empty string_view may carry a null pointer, so writing empty text ends here and adds
    // nothing.
    if (!bytes || count == 0) return;
    _bytes.insert(_bytes.end(), bytes, bytes + count);
}

void ByteArray::writeUTFBytes(std::string_view text)
{
    writeBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string ByteArray::toString() const
{
    return std::string(reinterpret_cast<const char*>(_bytes.data()), _bytes.size());
}

} // namespace platform::net
