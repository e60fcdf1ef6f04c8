#pragma once
// What the window and its GL context are created with. Every field has the program's value as its default;
// start arguments (--width=, --height=, --fullscreen) and a configuration record may override some.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::app {

struct ContextAttributes {
    int antialiasing = 4; // samples; used where the driver offers multisampling
    uint32_t background = 0xFFFFFF; // RGB clear colour until the stage sets its own
    int colorDepth = 32; // bits per pixel
    bool depth = true; // depth buffer
    bool stencil = true; // stencil buffer (masks draw through it)
    bool hardware = true;
    bool vsync = false; // frames are paced by the loop, never by the display
};

struct WindowAttributes {
    bool allowHighDPI = false; // the stage keeps one pixel per window pixel
    bool alwaysOnTop = false;
    bool borderless = false;
    bool fullscreen = false;
    bool hidden = false;
    bool maximized = false;
    bool minimized = false;
    bool resizable = true;
    double frameRate = 30; // frames per second until the stage sets its own rate
    int width = 640; // pixels
    int height = 384; // pixels
    std::string title = "Marrowdune";
    std::optional<int> x; // unset: the window system places the window
    std::optional<int> y;
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object(); // start parameters
    ContextAttributes context;

    // Copies each field of `config` into the window attribute of that name, else into the context attribute of
    // that name; other fields and values of the wrong type are ignored (the wrong types logged).
    void applyConfig(const nlohmann::ordered_json& config);

    // Reads window overrides from the command line: --width=N, --height=N (positive integers),
    // --fullscreen[=true|false]. Anything else is left for others; a bad value is logged and ignored.
    void parseArguments(const std::vector<std::string>& arguments);
    void parseArguments(int argc, const char* const* argv);
};

} // namespace platform::app
