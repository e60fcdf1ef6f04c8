/*
 * Builds each log line in one string and hands it to the installed sink, or to standard output
 * when the sink is empty.
 */
#include "platform/runtime/Log.h"

#include "platform/runtime/NumberFormat.h"

#include <cstdio>
#include <utility>

namespace platform::runtime {

namespace {
Log::Sink& currentSink()
{
    // Constructed on first use, so logging during static initialisation still finds a valid sink.
    static Log::Sink sink;
    return sink;
}
} // namespace

std::string_view Log::baseName(std::string_view path)
{
    // Every line names its file: a plain walk back, cheaper than a search for either separator.
    size_t at = path.size();
    while (at > 0 && path[at - 1] != '/' && path[at - 1] != '\\') --at;
    // Without a separator the walk ends at 0 and the whole path is returned.
    return path.substr(at);
}

void Log::write(std::string_view file, int line, std::string_view message)
{
    std::string text;
    text.reserve(file.size() + message.size() + 16);
    text.append(baseName(file));
    text.push_back(':');
    text.append(std::to_string(line));
    text.append(": ");
    text.append(message);
    auto& sink = currentSink();
    if (sink) {
        sink(text);
        return;
    }
    // Only standard output gets the newline; a sink receives the bare line.
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::string detail::formatLogNumber(double value)
{
    return NumberFormat::format(value);
}

Log::Sink Log::setSink(Sink sink)
{
    return std::exchange(currentSink(), std::move(sink));
}

} // namespace platform::runtime
