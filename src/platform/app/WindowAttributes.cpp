/*
 * Fills the window and context settings from two sources: a JSON config object and the program's
 * start arguments. Both write straight into the same fields, so whichever is applied later wins,
 * and a field that neither names keeps its value. A value of the wrong kind is skipped by itself
 * and does not stop the rest from being read.
 */
#include "platform/app/WindowAttributes.h"

#include "platform/runtime/Log.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform::app {

namespace {
using Json = nlohmann::ordered_json;

// On a mismatch `out` is left untouched, so the setting keeps its earlier value. Numbers do not
// count as booleans: 1 is refused.
bool readBool(const Json& value, const std::string& key, bool& out)
{
    if (!value.is_boolean()) {
        QLOG("WARNING: config field \"", key, "\" is not a boolean; ignored");
        return false;
    }
    out = value.get<bool>();
    return true;
}

template <typename T> bool readNumber(const Json& value, const std::string& key, T& out)
{
    if (!value.is_number()) {
        QLOG("WARNING: config field \"", key, "\" is not a number; ignored");
        return false;
    }
    // The value passes through double, so an integer target loses the fraction: 12.7 becomes 12.
    out = static_cast<T>(value.get<double>());
    return true;
}

// A whole positive number of pixels, or nothing.
std::optional<int> positiveInt(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    // Checking for digits first keeps out what strtoll would accept: leading spaces, a sign, or
    // trailing text as in "800px".
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    // strtoll reports overflow through errno but does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || v <= 0 || v > 65535) return std::nullopt;
    return static_cast<int>(v);
}
} // namespace

void WindowAttributes::applyConfig(const nlohmann::ordered_json& config)
{
    if (!config.is_object()) return;
    // Keys that match no branch are passed over without a message.
    for (auto it = config.begin(); it != config.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        // Window fields first; a name the window does not have falls through to the context.
        if (key == "allowHighDPI")
            readBool(v, key, allowHighDPI);
        else if (key == "alwaysOnTop")
            readBool(v, key, alwaysOnTop);
        else if (key == "borderless")
            readBool(v, key, borderless);
        else if (key == "fullscreen")
            readBool(v, key, fullscreen);
        else if (key == "hidden")
            readBool(v, key, hidden);
        else if (key == "maximized")
            readBool(v, key, maximized);
        else if (key == "minimized")
            readBool(v, key, minimized);
        else if (key == "resizable")
            readBool(v, key, resizable);
        else if (key == "frameRate")
            readNumber(v, key, frameRate);
        else if (key == "width")
            readNumber(v, key, width);
        else if (key == "height")
            readNumber(v, key, height);
        else if (key == "title") {
            if (v.is_string())
                title = v.get<std::string>();
            else
                QLOG("WARNING: config field \"title\" is not a text; ignored");
        } else if (key == "x" || key == "y") {
            // The position is optional: null clears it, while a value of the wrong kind keeps the
            // current one, which is why the number is read into a local first.
            int pos = 0;
            if (v.is_null())
                (key == "x" ? x : y).reset();
            else if (readNumber(v, key, pos))
                (key == "x" ? x : y) = pos;
        } else if (key == "parameters") {
            // Replaces the whole parameters object; nothing is merged with the earlier one.
            if (v.is_object()) parameters = v;
        } else if (key == "antialiasing")
            readNumber(v, key, context.antialiasing);
        else if (key == "background") {
            if (v.is_number()) context.background = static_cast<uint32_t>(v.get<double>());
        } else if (key == "colorDepth")
            readNumber(v, key, context.colorDepth);
        else if (key == "depth")
            readBool(v, key, context.depth);
        else if (key == "stencil")
            readBool(v, key, context.stencil);
        else if (key == "hardware")
            readBool(v, key, context.hardware);
        else if (key == "vsync")
            readBool(v, key, context.vsync);
    }
}

void WindowAttributes::parseArguments(const std::vector<std::string>& arguments)
{
    for (const auto& arg : arguments) {
        auto valueOf = [&](const std::string& prefix) -> std::optional<std::string> {
            // Matches only at the start of the argument. "--width=" alone yields an empty text,
            // which positiveInt() then refuses with the warning.
            if (arg.rfind(prefix, 0) != 0) return std::nullopt;
            return arg.substr(prefix.size());
        };
        if (auto v = valueOf("--width=")) {
            if (auto n = positiveInt(*v))
                width = *n;
            else
                QLOG("WARNING: ignored start argument ", arg, " (expected a positive whole number of pixels)");
        } else if (auto v = valueOf("--height=")) {
            if (auto n = positiveInt(*v))
                height = *n;
            else
                QLOG("WARNING: ignored start argument ", arg, " (expected a positive whole number of pixels)");
        } else if (arg == "--fullscreen") {
            // The bare flag needs an exact match, since the prefix tested next includes the '='.
            // When arguments repeat, the last valid one wins.
            fullscreen = true;
        } else if (auto v = valueOf("--fullscreen=")) {
            if (*v == "true" || *v == "1")
                fullscreen = true;
            else if (*v == "false" || *v == "0")
                fullscreen = false;
            else
                QLOG("WARNING: ignored start argument ", arg, " (expected true or false)");
        }
    }
}

void WindowAttributes::parseArguments(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    // Starts at 1 because argv[0] is by convention the program's name; null entries are skipped
    // because a std::string cannot be built from null.
    for (int i = 1; i < argc; ++i)
        if (argv[i]) arguments.emplace_back(argv[i]);
    parseArguments(arguments);
}

} // namespace platform::app
