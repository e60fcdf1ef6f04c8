#pragma once
// The one stage: the top of the display list, the window's size and background colour, and the input hub. It
// implements the loop's client: input (pointer, buttons, wheel, keys, text, window size, in the loop's neutral
// terms) becomes pointer, keyboard, text, resize and full-screen events on the display list; each frame
// broadcasts "enterFrame" and re-checks what lies under a still pointer; render hands the tree to the renderer,
// which draws only when something changed. Created through create() (shared).

#include "platform/app/LoopClient.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::display {

class Renderer;

enum class StageDisplayState { NORMAL, FULL_SCREEN, FULL_SCREEN_INTERACTIVE };
enum class StageQuality { LOW, MEDIUM, HIGH, BEST };
enum class StageScaleMode { NO_SCALE, SHOW_ALL, EXACT_FIT, NO_BORDER };
enum class CursorKind { ARROW, HAND, IBEAM };

class Stage : public DisplayObjectContainer, public app::LoopClient {
public:
    // Pixels of one stage pixel per window pixel.
    static std::shared_ptr<Stage> create(int width = 640, int height = 384);
    ~Stage() override;

    int stageWidth() const { return _width; }
    int stageHeight() const { return _height; }
    // A new size dispatches "resize" on the stage (nothing when it is unchanged).
    void setStageSize(int width, int height);
    double contentsScaleFactor() const { return 1.0; }
    bool allowsFullScreen() const { return true; }

    // Background colour 0xRRGGBB behind all content.
    uint32_t color() const { return _color; }
    void setColor(uint32_t rgb);

    // Frames per second of "enterFrame"; forwarded to the frame-rate handler (the application's loop).
    double frameRate() const { return _frameRate; }
    void setFrameRate(double fps);
    void setFrameRateHandler(std::function<void(double)> handler) { _frameRateHandler = std::move(handler); }

    // Key events go to the focus (the stage when none) and bubble. Focus changes send "focusOut" to the old
    // and "focusIn" to the new object; an editable text field turns the system's text input on while it has the
    // focus.
    InteractiveObject* focus() const;
    void setFocus(InteractiveObject* object);
    bool stageFocusRect() const { return _stageFocusRect; }
    void setStageFocusRect(bool value) { _stageFocusRect = value; }

    // Switching dispatches "fullScreen" (FullScreenEvent); the window's own resize follows as "resize".
    StageDisplayState displayState() const { return _displayState; }
    void setDisplayState(StageDisplayState state);
    bool isFullScreen() const { return _displayState != StageDisplayState::NORMAL; }
    // Records the state the window is already in (at start-up), without asking the window or sending an event.
    void noteDisplayState(StageDisplayState state) { _displayState = state; }
    // Asked to switch the window; returns whether the window is now full screen.
    void setFullScreenHandler(std::function<bool(bool fullScreen)> handler) { _fullScreenHandler = std::move(handler); }

    // Kept for the program to read back; the renderer does not change with them.
    StageQuality quality() const { return _quality; }
    void setQuality(StageQuality quality) { _quality = quality; }
    StageScaleMode scaleMode() const { return _scaleMode; }
    void setScaleMode(StageScaleMode mode) { _scaleMode = mode; }

    // An error caught while the program's start-up ran on the stage (the fatal path); logs when no handler is set.
    void setErrorHandler(std::function<void(const std::exception&)> handler) { _errorHandler = std::move(handler); }
    void handleError(const std::exception& error);

    // The pointer in stage pixels (where it was last seen).
    geom::Point pointer() const { return _pointer; }
    // Where the pointer was last seen on any stage (for objects that have no stage).
    static geom::Point lastPointer();
    bool isButtonDown() const { return _leftDown; }

    // The object a pointer event at stage point (x, y) goes to: the topmost interactive hit, else the stage.
    InteractiveObject* hitTarget(double stageX, double stageY);
    // The pointer shape now shown.
    CursorKind cursor() const { return _cursor; }
    // How many per-frame roll-over checks walked the display list (for tests and benchmarks).
    uint64_t hoverWalks() const { return _hoverWalks; }

    // Input, as the application hands it over (tests call these the same way). Pointer positions are stage
    // pixels; a press and release on the same object is a click.
    void pointerMove(double x, double y);
    void pointerButton(bool down, app::PointerButton button, double x, double y);
    // Notches of the wheel, positive away from the user (three lines each on "mouseWheel").
    void wheel(int notches);
    void key(bool down, const app::KeyInput& key);
    void textInput(const std::string& text);
    void windowResized(int width, int height);
    void pointerLeftWindow();
    void pointerEnteredWindow();

    // app::LoopClient
    void handleInput(const app::InputEvent& event) override;
    void enterFrame(long long nowMs) override;
    bool render(int framebufferWidth, int framebufferHeight) override;

    // Created on first use; it needs a current GL context only when it draws.
    Renderer& renderer();

private:
    Stage(int width, int height);

    using Weak = runtime::WeakRef<InteractiveObject>;
    static Weak weakOf(InteractiveObject* object) { return Weak::of(object); }

    void setPointer(double x, double y);
    void dispatchMouse(const std::string& type, InteractiveObject* target, int delta = 0);
    // Sends over/out and roll over/out for the pointer's new target (null: the pointer left the stage).
    void updateHover(InteractiveObject* target);
    void updateCursor(InteractiveObject* target);
    void applyCursor(CursorKind kind);
    InteractiveObject* keyTarget();

    int _width;
    int _height;
    uint32_t _color = 0xFFFFFF;
    double _frameRate = 30;
    bool _stageFocusRect = true;
    StageDisplayState _displayState = StageDisplayState::NORMAL;
    StageQuality _quality = StageQuality::HIGH;
    StageScaleMode _scaleMode = StageScaleMode::NO_SCALE;
    std::function<void(double)> _frameRateHandler;
    std::function<bool(bool)> _fullScreenHandler;
    std::function<void(const std::exception&)> _errorHandler;

    Weak _focus;
    geom::Point _pointer;
    bool _pointerKnown = false;
    bool _pointerInside = false;
    bool _leftDown = false;
    bool _rightDown = false;
    Weak _pressTarget;
    Weak _rightPressTarget;
    Weak _overTarget;
    std::vector<Weak> _rollChain; // target first, then its ancestors (the stage excluded)
    // Modifier keys as the last key event found them (pointer events carry them too).
    bool _ctrl = false;
    bool _alt = false;
    bool _shift = false;
    // The display list's change count the last per-frame roll-over check looked at; a count the list never
    // reaches while the pointer or the window changed since.
    static constexpr uint64_t HOVER_UNCHECKED = UINT64_MAX;
    uint64_t _hoverCheckChanges = HOVER_UNCHECKED;
    uint64_t _hoverWalks = 0;
    bool _textInputOn = false;

    CursorKind _cursor = CursorKind::ARROW;
    // The system's pointer shapes, made on first use.
    struct SystemCursors;
    std::unique_ptr<SystemCursors> _systemCursors;

    std::unique_ptr<Renderer> _renderer;
};

using StagePtr = std::shared_ptr<Stage>;

} // namespace platform::display
