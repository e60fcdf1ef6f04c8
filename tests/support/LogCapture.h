#pragma once
// Captures every log line written while it lives, so a test can prove that a failure was reported.

#include "platform/runtime/Log.h"

#include <algorithm>
#include <string>
#include <vector>

namespace testsupport {

class LogCapture {
public:
    LogCapture()
    {
        _previous = platform::runtime::Log::setSink([this](const std::string& line) { _lines.push_back(line); });
    }
    ~LogCapture() { platform::runtime::Log::setSink(_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return _lines; }
    // True when some line's message part (after "file:line: ") contains `text`.
    bool contains(const std::string& text) const
    {
        return std::any_of(_lines.begin(), _lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // True when some line's message part is exactly `message`.
    bool hasMessage(const std::string& message) const
    {
        return std::any_of(_lines.begin(), _lines.end(), [&](const std::string& l) {
            size_t at = l.find(": ");
            return at != std::string::npos && l.compare(at + 2, std::string::npos, message) == 0;
        });
    }
    // How many lines contain `text`.
    size_t count(const std::string& text) const
    {
        return size_t(std::count_if(_lines.begin(), _lines.end(),
                                    [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    void clear() { _lines.clear(); }

private:
    std::vector<std::string> _lines;
    platform::runtime::Log::Sink _previous;
};

} // namespace testsupport
