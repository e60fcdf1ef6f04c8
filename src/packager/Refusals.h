#pragma once
// What the packager found wrong in a game's source: one line per fault, naming the file and the record, node or
// key, so the build stops with a message that says where to look.

#include <string>
#include <vector>

namespace packager {

class Refusals {
public:
    // "<file>: <subject>: <message>" (the subject is left out when empty).
    void add(const std::string& file, const std::string& subject, const std::string& message);
    bool empty() const { return _lines.empty(); }
    const std::vector<std::string>& lines() const { return _lines; }

private:
    std::vector<std::string> _lines;
};

} // namespace packager
