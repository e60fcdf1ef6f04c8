#pragma once
// The running program's application: SDL, the one window with its OpenGL 3.3 core context, the clock and the
// main loop. Each iteration: SDL's input events, translated (SdlInput), to the loop client; work posted from
// other threads; due timers and delayed calls; the preloader; and, when a frame is due (every 1000 / frameRate
// ms), the client's enterFrame and render, then the buffer swap when something was drawn. An error escaping any
// of it ends the program through FatalError. A headless application (tests) runs the same loop on a manual clock
// through step().

#include "platform/app/LoopClient.h"
#include "platform/app/Preloader.h"
#include "platform/app/WindowAttributes.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::app {

class Application {
public:
    // Opens the window; null (logged) when SDL, the window or the GL context cannot be had.
    static std::unique_ptr<Application> create(const WindowAttributes& attributes);
    // The same loop on SDL's offscreen video driver (a real GL context) and the dummy audio driver, with a
    // manual clock starting at 0, no scheduled work left from before, and fatal errors reported on stderr.
    static std::unique_ptr<Application> createHeadless(int width, int height);
    // The live application, if any (there is at most one).
    static Application* current();

    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The stage plugs in here; not owned. Null: the loop clears the window with the background colour.
    void setLoopClient(LoopClient* client);
    LoopClient* loopClient() const { return _client; }

    // Runs the loop in real time until quit() (or the window is closed); returns the result code.
    int exec();
    // Ends exec() after the current iteration.
    void quit(int resultCode = 0);
    bool hasQuit() const { return _quit; }
    int resultCode() const { return _resultCode; }

    // Headless only: advances the manual clock by `ms`, running every iteration that comes due on the way
    // (a frame, a timer tick or a delayed call) at its own time, then one iteration at the end time so that
    // events pushed and work posted before the call are handled. No real time passes.
    void step(int64_t ms);
    // One loop iteration at the clock's current time.
    void runIteration();

    // Frames per second of "enterFrame"; values outside 0.01..1000 are clamped, non-finite ones refused.
    double frameRate() const { return _frameRate; }
    void setFrameRate(double fps);
    // Frames delivered so far (diagnostics and tests).
    uint64_t frameCount() const { return _frameCount; }

    // Window size in pixels (one stage pixel per window pixel).
    int windowWidth() const;
    int windowHeight() const;
    void setWindowSize(int width, int height);
    // Always 1: the window has no high-density backing store.
    double windowScale() const { return 1.0; }
    bool isFullScreen() const;
    // Full screen on the window's display at the desktop resolution, or back to the window.
    void setFullScreen(bool fullScreen);
    // Dots per inch of the window's display; 96 when the system cannot tell.
    double screenDPI() const;
    // Makes screenDPI answer `dpi` as it stands (NaN included), as a display of that density would; none asks
    // the system again. Headless displays report no size, so tests of high-density layout set it here.
    void overrideScreenDPI(std::optional<double> dpi) { _dpiOverride = dpi; }

    // RGB colour the loop clears to while no client draws.
    uint32_t backgroundColor() const { return _background; }
    void setBackgroundColor(uint32_t rgb);

    Preloader& preloader() { return _preloader; }
    const WindowAttributes& attributes() const { return _attributes; }
    bool isHeadless() const { return _headless; }
    SDL_Window* window() const { return _window; }
    SDL_GLContext glContext() const { return _glContext; }

    // The directory of the program file with a trailing "/", whatever the working directory ("./" when the
    // system cannot tell).
    static std::string basePath();

private:
    Application() = default;
    bool open(const WindowAttributes& attributes, bool headless);
    void handleEvent(const SDL_Event& event);
    void presentFrame(int64_t now);
    int64_t nextDueMs() const;
    double nextFrameMs() const;

    WindowAttributes _attributes;
    bool _headless = false;
    bool _ownsContext = false; // made the runtime context when it opened; ends it when it goes
    uint32_t _sdlSystems = 0;
    SDL_Window* _window = nullptr;
    SDL_GLContext _glContext = nullptr;
    LoopClient* _client = nullptr;
    Preloader _preloader;

    double _frameRate = 30;
    // Frame k after the base is due at _frameBaseMs + k * 1000 / _frameRate (computed, not summed, so the
    // schedule does not drift by rounding).
    double _frameBaseMs = 0;
    int64_t _framesSinceBase = 0;
    double _lastFrameMs = 0;
    uint64_t _frameCount = 0;
    int64_t _lastIterationMs = -1;
    bool _needsClear = true; // no client: clear once, and again after size changes
    uint32_t _background = 0xFFFFFF;
    bool _quit = false;
    int _resultCode = 0;
    std::optional<double> _dpiOverride;
};

} // namespace platform::app
