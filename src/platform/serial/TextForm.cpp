#include "platform/serial/TextForm.h"

#include "platform/runtime/Base64.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/UrlEncoding.h"

namespace platform::serial {

std::string TextForm::encode(std::span<const uint8_t> bytes)
{
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return runtime::UrlEncoding::encode(runtime::Base64::encode(raw));
}

std::optional<Bytes> TextForm::decode(std::string_view text)
{
    auto decoded = runtime::Base64::decode(text);
    if (!decoded) {
        QLOG("ERROR: dropped a message whose text is not Base64 (", text.size(), " characters)");
        return std::nullopt;
    }
    return Bytes(decoded->begin(), decoded->end());
}

} // namespace platform::serial
