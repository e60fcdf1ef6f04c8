#pragma once
// The application's meta data: a text-to-text map in the order written, set by the start-up before the
// window exists ("build", "company", "file", "name", "packageName"). "company" and "file" name the per-user
// storage folder.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::app {

class ApplicationMeta {
public:
    // Sets a value; a key written again keeps its first place.
    static void set(const std::string& key, const std::string& value);
    // The value, or "" when the key was never written.
    static std::string get(std::string_view key);
    static bool has(std::string_view key);
    static const std::vector<std::pair<std::string, std::string>>& all();
    static void clear();
};

} // namespace platform::app
