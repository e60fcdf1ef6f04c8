#pragma once
// The one log sink of the program: every line is "file:line: message" on standard output, flushed per line.
// Tests swap the sink to capture what was reported (see LogCapture in tests/support).

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform::runtime {

class Log {
public:
    using Sink = std::function<void(const std::string& line)>;

    // Writes one line for a message from source file `file` (full path allowed; the base name is printed).
    static void write(std::string_view file, int line, std::string_view message);

    // Replaces the sink; an empty sink restores standard output. Returns the previous one.
    static Sink setSink(Sink sink);

    // Base name of a source path: "a/b/World.cpp" -> "World.cpp".
    static std::string_view baseName(std::string_view path);
};

} // namespace platform::runtime

// QLOG("text", value, ...) joins its arguments into one line: doubles in the program's 15-digit text form
// (1.0 -> "1", 1e-05), booleans as "true"/"false", integers in decimal, everything else as a stream prints it.
#define QLOG(...) ::platform::runtime::Log::write(__FILE__, __LINE__, ::platform::runtime::detail::joinLog(__VA_ARGS__))

namespace platform::runtime::detail {
std::string formatLogNumber(double value);

template <typename T> void appendLog(std::ostringstream& out, const T& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        out << (value ? "true" : "false");
    } else if constexpr (std::is_floating_point_v<T>) {
        out << formatLogNumber(static_cast<double>(value));
    } else {
        out << value;
    }
}

template <typename... Args> std::string joinLog(const Args&... args)
{
    std::ostringstream out;
    (appendLog(out, args), ...);
    return out.str();
}
} // namespace platform::runtime::detail
