/*
 * Keeps form variables as an ordered list of pairs and joins them into one encoded string. set()
 * overwrites an existing entry, so names stay unique and get() can stop at the first match.
 */
#include "platform/net/URLVariables.h"

#include "platform/runtime/UrlEncoding.h"

#include <algorithm>
#include <cstring>

namespace platform::net {

void URLVariables::set(const std::string& name, const std::string& value)
{
    for (auto& entry : _entries) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    _entries.emplace_back(name, value);
}

std::optional<std::string> URLVariables::get(const std::string& name) const
{
    for (const auto& entry : _entries)
        if (entry.first == name) return entry.second;
    return std::nullopt;
}

void URLVariables::remove(const std::string& name)
{
    // An unknown name leaves the list as it is.
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [&](const auto& e) { return e.first == name; }),
                   _entries.end());
}

std::string URLVariables::encode(const std::string& text)
{
    return platform::runtime::UrlEncoding::encode(text);
}

std::string URLVariables::toString() const
{
    std::string out;
    for (const auto& [name, value] : _entries) {
        // Pairs ("a", "1 2") and ("b", "3") give "a=1%202&b=3".
        if (!out.empty()) out += '&';
        out += encode(name) + "=" + encode(value);
    }
    return out;
}

} // namespace platform::net
