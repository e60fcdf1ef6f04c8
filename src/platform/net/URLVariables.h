#pragma once
// Named form variables in the order they were first set ("user[email]", "user[password]", "data" ...),
// sent form-encoded as the body of a POST (or appended to the query of a GET).

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::net {

class URLVariables {
public:
    URLVariables() = default;

    // Setting a name again replaces its value and keeps its place.
    void set(const std::string& name, const std::string& value);
    std::optional<std::string> get(const std::string& name) const;
    bool has(const std::string& name) const { return get(name).has_value(); }
    void remove(const std::string& name);
    size_t size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.empty(); }
    const std::vector<std::pair<std::string, std::string>>& entries() const { return _entries; }

    // "name=value&name2=value2": both sides encoded with the same byte set as the service's query values
    // (every byte but letters, digits and ! ' ( ) * - . _ becomes %XX, a space is %20).
    std::string toString() const;

    // The encoding used for each side of a pair.
    static std::string encode(const std::string& text);

private:
    std::vector<std::pair<std::string, std::string>> _entries;
};

} // namespace platform::net
