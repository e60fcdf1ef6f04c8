#include "platform/app/Application.h"

#include "platform/app/Clock.h"
#include "platform/app/FatalError.h"
#include "platform/app/LoopQueue.h"
#include "platform/app/Scheduler.h"
#include "platform/app/SdlInput.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RuntimeContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace platform::app {

namespace {
Application* g_current = nullptr;

// Longest the real-time loop waits without looking at the worker queue (ms).
constexpr int64_t MAX_WAIT_MS = 10;

double clampFrameRate(double fps)
{
    return std::clamp(fps, 0.01, 1000.0);
}
} // namespace

std::unique_ptr<Application> Application::create(const WindowAttributes& attributes)
{
    if (g_current) {
        QLOG("ERROR: an application is already running; a second one is refused");
        return nullptr;
    }
    std::unique_ptr<Application> app(new Application());
    if (!app->open(attributes, false)) return nullptr;
    return app;
}

std::unique_ptr<Application> Application::createHeadless(int width, int height)
{
    if (g_current) {
        QLOG("ERROR: an application is already running; a second one is refused");
        return nullptr;
    }
    // Hints give way to the environment, so a developer can still pick another driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    Clock::useManualClock(0);
    FatalError::setHeadless(true);
    WindowAttributes attributes;
    attributes.width = std::max(width, 1);
    attributes.height = std::max(height, 1);
    attributes.context.antialiasing = 0; // pixel read-back must not depend on the driver's sample pattern
    std::unique_ptr<Application> app(new Application());
    if (!app->open(attributes, true)) return nullptr;
    return app;
}

Application* Application::current()
{
    return g_current;
}

bool Application::open(const WindowAttributes& attributes, bool headless)
{
    _attributes = attributes;
    _headless = headless;
    _frameRate = std::isfinite(attributes.frameRate) ? clampFrameRate(attributes.frameRate) : 30.0;
    _background = attributes.context.background & 0xFFFFFF;

    uint32_t systems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
    if (SDL_InitSubSystem(systems) != 0) {
        QLOG("ERROR: cannot start SDL video: ", SDL_GetError());
        return false;
    }
    _sdlSystems = systems;
    // A machine without a sound device still runs the program, silently.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        _sdlSystems |= SDL_INIT_AUDIO;
    else
        QLOG("WARNING: no audio device (", SDL_GetError(), "); continuing without sound");

    const auto& ctx = attributes.context;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, ctx.depth ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, ctx.stencil ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, ctx.hardware ? 1 : 0);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (attributes.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (attributes.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (attributes.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (attributes.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (attributes.maximized) flags |= SDL_WINDOW_MAXIMIZED;
    if (attributes.minimized) flags |= SDL_WINDOW_MINIMIZED;
    if (attributes.alwaysOnTop) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (attributes.allowHighDPI) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    int x = attributes.x ? *attributes.x : SDL_WINDOWPOS_UNDEFINED;
    int y = attributes.y ? *attributes.y : SDL_WINDOWPOS_UNDEFINED;

    // Multisampling where the driver offers it; without it when the window or context cannot be had so.
    bool multisample = ctx.antialiasing > 1;
    for (int attempt = 0; attempt < 2 && !_glContext; ++attempt) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? ctx.antialiasing : 0);
        _window = SDL_CreateWindow(attributes.title.c_str(), x, y, attributes.width, attributes.height, flags);
        if (_window) _glContext = SDL_GL_CreateContext(_window);
        if (!_glContext) {
            if (_window) SDL_DestroyWindow(_window);
            _window = nullptr;
            if (!multisample) break;
            multisample = false;
        }
    }
    if (!_window || !_glContext) {
        QLOG("ERROR: cannot open the window with an OpenGL 3.3 core context: ", SDL_GetError());
        SDL_QuitSubSystem(_sdlSystems);
        _sdlSystems = 0;
        return false;
    }
    SDL_GL_MakeCurrent(_window, _glContext);
    // Frames are paced by the loop's clock, not by the display's refresh.
    if (SDL_GL_SetSwapInterval(ctx.vsync ? 1 : 0) != 0 && !ctx.vsync)
        QLOG("WARNING: cannot switch vsync off: ", SDL_GetError());

    _frameBaseMs = static_cast<double>(Clock::nowMs());
    _framesSinceBase = 0;
    // The program (or test) starts on a fresh runtime context: nothing posted, scheduled, listening, tweening
    // or cached before reaches it.
    runtime::RuntimeContext::rebuild();
    _ownsContext = true;
    g_current = this;
    return true;
}

Application::~Application()
{
    if (g_current == this) g_current = nullptr;
    // The context's services (the network thread, the audio device, textures of cached fonts) go while the GL
    // context and SDL are still there.
    if (_ownsContext) runtime::RuntimeContext::shutdown();
    if (_glContext) SDL_GL_DeleteContext(_glContext);
    if (_window) SDL_DestroyWindow(_window);
    if (_sdlSystems) SDL_QuitSubSystem(_sdlSystems);
}

void Application::setLoopClient(LoopClient* client)
{
    _client = client;
    _needsClear = true;
}

void Application::setFrameRate(double fps)
{
    if (!std::isfinite(fps)) {
        QLOG("ERROR: frame rate must be a finite number; kept ", _frameRate);
        return;
    }
    fps = clampFrameRate(fps);
    if (fps == _frameRate) return;
    _frameRate = fps;
    // The next frame comes one new interval after the previous one.
    if (_frameCount > 0) {
        _frameBaseMs = _lastFrameMs;
        _framesSinceBase = 1;
    }
}

void Application::quit(int resultCode)
{
    _quit = true;
    _resultCode = resultCode;
}

void Application::handleEvent(const SDL_Event& event)
{
    if (event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED))
        _needsClear = true;
    // Every input, key repeats included, goes on to the stage in its own terms: it decides what it means.
    if (_client) {
        if (auto input = SdlInput::translate(event)) _client->handleInput(*input);
    }
    if (event.type == SDL_QUIT) quit(0);
}

void Application::presentFrame(int64_t now)
{
    ++_frameCount;
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    if (_client) {
        _client->enterFrame(now);
        if (_client && _client->render(w, h)) SDL_GL_SwapWindow(_window);
        return;
    }
    if (!_needsClear) return;
    _needsClear = false;
    glViewport(0, 0, w, h);
    glClearColor(((_background >> 16) & 0xFF) / 255.0f, ((_background >> 8) & 0xFF) / 255.0f,
                 (_background & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    SDL_GL_SwapWindow(_window);
}

void Application::runIteration()
{
    int64_t now = Clock::nowMs();
    _lastIterationMs = now;
    try {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handleEvent(event);
        // The window is closing: nothing of the program runs any more.
        if (_quit) return;
        LoopQueue::drain();
        Scheduler::runDue(now);
        _preloader.poll();
        if (static_cast<double>(now) >= nextFrameMs()) {
            _lastFrameMs = static_cast<double>(now);
            ++_framesSinceBase;
            // After a stall the frames restart from now instead of running to catch up.
            if (nextFrameMs() <= _lastFrameMs) {
                _frameBaseMs = _lastFrameMs;
                _framesSinceBase = 1;
            }
            presentFrame(now);
        }
    } catch (const std::exception& error) {
        FatalError::handle(error);
    } catch (...) {
        FatalError::handleUnknown();
    }
}

double Application::nextFrameMs() const
{
    // A hair of tolerance: 3 * (1000 / 60) must count as 50, not 50.000000001.
    return _frameBaseMs + static_cast<double>(_framesSinceBase) * (1000.0 / _frameRate) - 1e-7;
}

int64_t Application::nextDueMs() const
{
    auto frame = static_cast<int64_t>(std::ceil(nextFrameMs()));
    auto scheduled = Scheduler::nextDueMs();
    return scheduled ? std::min(frame, *scheduled) : frame;
}

int Application::exec()
{
    if (_headless) {
        QLOG("ERROR: a headless application runs through step(), not exec()");
        return -1;
    }
    while (!_quit) {
        runIteration();
        if (_quit) break;
        if (LoopQueue::pending() > 0 || _preloader.isLoading()) continue;
        int64_t wait = std::clamp<int64_t>(nextDueMs() - Clock::nowMs(), 0, MAX_WAIT_MS);
        // Wakes early for input; what it finds is handled by the next iteration.
        if (wait > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
    }
    return _resultCode;
}

void Application::step(int64_t ms)
{
    if (!_headless) {
        QLOG("ERROR: step() drives a headless application only");
        return;
    }
    int64_t target = Clock::nowMs() + std::max<int64_t>(ms, 0);
    // Everything that comes due before the end runs at its own time. Each iteration runs at a later
    // millisecond than the one before, so the walk ends.
    bool ranAtTarget = false;
    while (!_quit) {
        int64_t next = std::max({nextDueMs(), Clock::nowMs(), _lastIterationMs + 1});
        if (next > target) break;
        Clock::setManual(next);
        runIteration();
        ranAtTarget = next == target;
    }
    Clock::setManual(target);
    if (!ranAtTarget && !_quit) runIteration();
}

int Application::windowWidth() const
{
    int w = 0;
    SDL_GetWindowSize(_window, &w, nullptr);
    return w;
}

int Application::windowHeight() const
{
    int h = 0;
    SDL_GetWindowSize(_window, nullptr, &h);
    return h;
}

void Application::setWindowSize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        QLOG("ERROR: window size must be positive, got ", width, " x ", height);
        return;
    }
    SDL_SetWindowSize(_window, width, height);
}

bool Application::isFullScreen() const
{
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Application::setFullScreen(bool fullScreen)
{
    if (fullScreen == isFullScreen()) return;
    if (SDL_SetWindowFullscreen(_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        QLOG("ERROR: cannot ", fullScreen ? "enter" : "leave", " full screen: ", SDL_GetError());
}

double Application::screenDPI() const
{
    if (_dpiOverride) return *_dpiOverride;
    int display = SDL_GetWindowDisplayIndex(_window);
    float ddpi = 0;
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0) return 96.0;
    // A display without size information reports nonsense rather than failing; treat it as unknown.
    if (!std::isfinite(ddpi) || ddpi <= 0) return 96.0;
    return ddpi;
}

void Application::setBackgroundColor(uint32_t rgb)
{
    rgb &= 0xFFFFFF;
    if (rgb == _background) return;
    _background = rgb;
    _needsClear = true;
}

std::string Application::basePath()
{
    char* path = SDL_GetBasePath();
    if (!path) return "./";
    std::string result = path;
    SDL_free(path);
    if (result.empty() || result.back() != '/') result.push_back('/');
    return result;
}

} // namespace platform::app
