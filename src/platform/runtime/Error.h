#pragma once
// The one exception type of the platform layer. Operations that the system expects to "raise" (a JSON text
// that does not parse, an enum looked up by an unknown name, an engine error) throw it; everything else logs
// and returns a safe value. It never crosses a component border: callers catch it where the design says so.

#include <stdexcept>
#include <string>

namespace platform::runtime {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) { }
    // An error raised as a number (the expression engine's "Error #n" form); 0 when raised as text.
    Error(const std::string& message, int code) : std::runtime_error(message), _code(code) { }
    int code() const { return _code; }

private:
    int _code = 0;
};

} // namespace platform::runtime
