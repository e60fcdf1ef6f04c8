/*
 * Keeps the pairs in one process-wide list that set, get and has search from the front, so a
 * lookup costs time in proportion to the entries.
 */
#include "platform/app/ApplicationMeta.h"

namespace platform::app {

namespace {
std::vector<std::pair<std::string, std::string>>& entries()
{
    static std::vector<std::pair<std::string, std::string>> e;
    return e;
}
} // namespace

void ApplicationMeta::set(const std::string& key, const std::string& value)
{
    // Overwriting in place keeps each key unique, so the first match in get is also the sole one.
    for (auto& [k, v] : entries()) {
        if (k == key) {
            v = value;
            return;
        }
    }
    entries().emplace_back(key, value);
}

std::string ApplicationMeta::get(std::string_view key)
{
    for (const auto& [k, v] : entries())
        if (k == key) return v;
    return {};
}

bool ApplicationMeta::has(std::string_view key)
{
    for (const auto& [k, v] : entries())
        if (k == key) return true;
    return false;
}

const std::vector<std::pair<std::string, std::string>>& ApplicationMeta::all()
{
    // This is the live list: a later set can reallocate it and invalidate iterators held by the
    // caller.
    return entries();
}

void ApplicationMeta::clear()
{
    entries().clear();
}

} // namespace platform::app
