#include "platform/serial/TextForm.h"

#include "platform/runtime/Log.h"
#include "platform/serial/Base64.h"
#include "platform/serial/UrlEncoding.h"

namespace platform::serial {

std::string TextForm::encode(std::span<const uint8_t> bytes)
{
    return UrlEncoding::encode(Base64::encode(bytes));
}

std::optional<Bytes> TextForm::decode(std::string_view text)
{
    auto bytes = Base64::decode(text);
    if (!bytes) QLOG("ERROR: dropped a message whose text is not Base64 (", text.size(), " characters)");
    return bytes;
}

} // namespace platform::serial
