#pragma once
// One HTTP request: address, method, body (form variables, raw bytes or text) and its content type.

#include "platform/net/ByteArray.h"
#include "platform/net/URLRequestMethod.h"
#include "platform/net/URLVariables.h"

#include <string>
#include <string_view>
#include <variant>

namespace platform::net {

class URLRequest {
public:
    inline static const std::string FORM_CONTENT_TYPE = "application/x-www-form-urlencoded";
    inline static const std::string BINARY_CONTENT_TYPE = "application/octet-stream";

    URLRequest() = default;
    explicit URLRequest(std::string url) : _url(std::move(url)) { }

    const std::string& url() const { return _url; }
    void setUrl(std::string url) { _url = std::move(url); }

    // "GET" (default) or "POST".
    const std::string& method() const { return _method; }
    void setMethod(std::string method) { _method = std::move(method); }

    const std::string& contentType() const { return _contentType; }
    void setContentType(std::string contentType) { _contentType = std::move(contentType); }

    bool hasData() const { return !std::holds_alternative<std::monostate>(_data); }
    void setData(URLVariables variables) { _data = std::move(variables); }
    void setData(ByteArray bytes) { _data = std::move(bytes); }
    void setData(std::string text) { _data = std::move(text); }
    void clearData() { _data = std::monostate{}; }
    const URLVariables* variables() const { return std::get_if<URLVariables>(&_data); }
    const ByteArray* bytes() const { return std::get_if<ByteArray>(&_data); }
    const std::string* text() const { return std::get_if<std::string>(&_data); }

    // The body as sent: form variables encoded, bytes and text as they are.
    std::string bodyBytes() const;

    // The address without its query and fragment: the query carries the user's token, so every text that names
    // a URL (logs, error texts, event text forms) uses this form.
    static std::string withoutQuery(std::string_view url);

private:
    std::string _url;
    std::string _method = URLRequestMethod::GET;
    std::string _contentType = FORM_CONTENT_TYPE;
    std::variant<std::monostate, URLVariables, ByteArray, std::string> _data;
};

} // namespace platform::net
