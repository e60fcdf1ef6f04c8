#include "platform/serial/TextForm.h"

#include "platform/runtime/Base64.h"
#include "platform/runtime/Log.h"

namespace platform::serial {

std::string TextForm::encode(std::span<const uint8_t> bytes)
{
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string base64 = runtime::Base64::encode(raw);
    // Of the Base64 alphabet the URL encoding changes only "+", "/" and "=": those are replaced directly, the
    // same bytes as runtime::UrlEncoding::encode gives for this text, in one pass without its table look-ups.
    std::string out;
    out.reserve(base64.size() + 8);
    for (char c : base64) {
        switch (c) {
        case '+':
            out.append("%2B");
            break;
        case '/':
            out.append("%2F");
            break;
        case '=':
            out.append("%3D");
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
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
