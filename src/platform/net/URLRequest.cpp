/*
 * Turns whichever data a request holds into body bytes, empty without data, and shortens addresses
 * for display.
 */
#include "platform/net/URLRequest.h"

namespace platform::net {

std::string URLRequest::bodyBytes() const
{
    if (auto* vars = variables()) return vars->toString();
    if (auto* raw = bytes()) return raw->toString();
    if (auto* t = text()) return *t;
    return {};
}

std::string URLRequest::withoutQuery(std::string_view url)
{
    size_t cut = url.find_first_of("?#");
    // Without a match, npos keeps everything.
    return std::string(url.substr(0, cut));
}

} // namespace platform::net
