#include "platform/display/Stage.h"

#include "platform/display/Renderer.h"
#include "platform/display/Sprite.h"
#include "platform/events/FocusEvent.h"
#include "platform/events/FullScreenEvent.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/events/TextEvent.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RuntimeContext.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform::display {

using events::MouseEvent;

namespace {

// Where the pointer was last seen on any stage of the runtime context.
struct LastPointer {
    geom::Point point;
};

geom::Point& sharedPointer()
{
    return runtime::RuntimeContext::current().get<LastPointer>().point;
}

// Point p of a parent's coordinates in the child's own (false when the child's transform cannot be undone, as
// with a zero scale: such a child shows nothing to hit). Each level inverts only its own local matrix.
bool toChildLocal(const DisplayObject& child, const geom::Point& p, geom::Point& local)
{
    const geom::Matrix m = child.localMatrix();
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0 || !std::isfinite(det)) return false;
    local = m.inverted().transformPoint(p);
    return true;
}

bool contentHit(const DisplayObject& object, const geom::Point& local, const geom::Point& stagePoint,
                bool includeInteractive);

// Whether the point survives the object's own clip: its scroll rectangle and its mask.
bool passesClip(const DisplayObject& object, const geom::Point& local, const geom::Point& stagePoint)
{
    if (const auto& rect = object.scrollRect()) {
        if (!rect->contains(local.x, local.y)) return false;
    }
    if (const auto& mask = object.mask()) {
        // The mask shape clips wherever it is, visible or not.
        geom::Point inMask = mask->concatenatedMatrix().inverted().transformPoint(stagePoint);
        if (!contentHit(*mask, inMask, stagePoint, true)) return false;
    }
    return true;
}

// Whether the point (in the object's coordinates) lies on what the object shows: its own content and its
// non-interactive children (with includeInteractive, every descendant).
bool contentHit(const DisplayObject& object, const geom::Point& local, const geom::Point& stagePoint,
                bool includeInteractive)
{
    if (object.hitTestContent(local.x, local.y)) return true;
    const auto* container = object.asContainer();
    if (!container) return false;
    const auto& children = container->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const DisplayObject& child = **it;
        if (!child.visible() || child.isMask()) continue;
        if (child.asInteractive() && !includeInteractive) continue;
        geom::Point childLocal;
        if (!toChildLocal(child, local, childLocal)) continue;
        if (!passesClip(child, childLocal, stagePoint)) continue;
        if (contentHit(child, childLocal, stagePoint, includeInteractive)) return true;
    }
    return false;
}

// The topmost interactive object under the point (in the container's coordinates) among the container's
// descendants. Non-interactive objects never become the target and never stop the search for objects beneath.
InteractiveObject* hitInside(const DisplayObjectContainer& container, const geom::Point& local,
                             const geom::Point& stagePoint)
{
    const auto& children = container.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        DisplayObject& child = **it;
        if (!child.visible() || child.isMask()) continue;
        auto* interactive = child.asInteractive();
        if (!interactive) continue;
        geom::Point childLocal;
        if (!toChildLocal(child, local, childLocal)) continue;
        if (!passesClip(child, childLocal, stagePoint)) continue;
        auto* sub = child.asContainer();
        if (sub && sub->mouseChildren()) {
            if (auto* hit = hitInside(*sub, childLocal, stagePoint)) return hit;
        }
        if (interactive->mouseEnabled() && contentHit(child, childLocal, stagePoint, sub && !sub->mouseChildren()))
            return interactive;
    }
    return nullptr;
}

} // namespace

std::shared_ptr<Stage> Stage::create(int width, int height)
{
    std::shared_ptr<Stage> stage(new Stage(width, height));
    stage->assignStage(stage.get());
    // SDL starts with text input on; it runs only while an input field has the focus.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    return stage;
}

struct Stage::SystemCursors {
    SDL_Cursor* shapes[3] = {nullptr, nullptr, nullptr};

    ~SystemCursors()
    {
        for (SDL_Cursor* cursor : shapes)
            if (cursor && SDL_WasInit(SDL_INIT_VIDEO)) SDL_FreeCursor(cursor);
    }
};

Stage::Stage(int width, int height) : _width(std::max(0, width)), _height(std::max(0, height)) { }

Stage::~Stage()
{
    if (_textInputOn && SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

geom::Point Stage::lastPointer()
{
    return sharedPointer();
}

void Stage::setStageSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
    invalidate();
    events::Event resize(events::Event::RESIZE);
    dispatchEvent(resize);
}

void Stage::setColor(uint32_t rgb)
{
    rgb &= 0xFFFFFF;
    if (rgb == _color) return;
    _color = rgb;
    invalidate();
}

void Stage::setFrameRate(double fps)
{
    if (!std::isfinite(fps) || fps <= 0) {
        QLOG("ERROR: frame rate must be a positive number, got ", fps, "; unchanged");
        return;
    }
    _frameRate = fps;
    if (_frameRateHandler) _frameRateHandler(fps);
}

InteractiveObject* Stage::focus() const
{
    return _focus.get();
}

void Stage::setFocus(InteractiveObject* object)
{
    InteractiveObject* old = _focus.get();
    if (old == object) return;
    auto keepOld = old ? old->weak_from_this().lock() : nullptr;
    auto keepNew = object ? object->weak_from_this().lock() : nullptr;
    _focus = weakOf(object);

    bool wantText = object && object->isTextInput();
    if (wantText != _textInputOn) {
        _textInputOn = wantText;
        if (SDL_WasInit(SDL_INIT_VIDEO)) {
            if (wantText)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        }
    }
    if (old) {
        events::FocusEvent out(events::FocusEvent::FOCUS_OUT, true, false, object);
        old->dispatchEvent(out);
    }
    if (object && _focus.get() == object) {
        events::FocusEvent in(events::FocusEvent::FOCUS_IN, true, false, old);
        object->dispatchEvent(in);
    }
}

void Stage::setDisplayState(StageDisplayState state)
{
    if (state == _displayState) return;
    bool want = state != StageDisplayState::NORMAL;
    bool now = _fullScreenHandler ? _fullScreenHandler(want) : want;
    bool was = isFullScreen();
    _displayState = now ? (want ? state : StageDisplayState::FULL_SCREEN_INTERACTIVE) : StageDisplayState::NORMAL;
    if (now == was) return;
    events::FullScreenEvent event(events::FullScreenEvent::FULL_SCREEN, false, false, now, true);
    dispatchEvent(event);
}

void Stage::handleError(const std::exception& error)
{
    if (_errorHandler) {
        _errorHandler(error);
        return;
    }
    QLOG("ERROR: ", error.what());
}

InteractiveObject* Stage::hitTarget(double stageX, double stageY)
{
    if (!(stageX >= 0 && stageY >= 0 && stageX < _width && stageY < _height)) return this;
    const geom::Point p{stageX, stageY};
    InteractiveObject* hit = hitInside(*this, p, p);
    return hit ? hit : this;
}

// --- Input ----------------------------------------------------------------------------------------------

void Stage::handleInput(const app::InputEvent& event)
{
    using Kind = app::InputEvent::Kind;
    switch (event.kind) {
    case Kind::POINTER_MOVE:
        pointerMove(event.x, event.y);
        break;
    case Kind::BUTTON_DOWN:
    case Kind::BUTTON_UP:
        pointerButton(event.kind == Kind::BUTTON_DOWN, event.button, event.x, event.y);
        break;
    case Kind::WHEEL:
        wheel(event.notches);
        break;
    case Kind::KEY_DOWN:
    case Kind::KEY_UP:
        key(event.kind == Kind::KEY_DOWN, event.key);
        break;
    case Kind::TEXT:
        textInput(event.text);
        break;
    case Kind::WINDOW_SIZE:
        windowResized(event.width, event.height);
        break;
    case Kind::POINTER_LEFT_WINDOW:
        pointerLeftWindow();
        break;
    case Kind::POINTER_ENTERED_WINDOW:
        pointerEnteredWindow();
        break;
    }
}

void Stage::setPointer(double x, double y)
{
    _hoverCheckChanges = HOVER_UNCHECKED;
    _pointer = {x, y};
    _pointerKnown = true;
    sharedPointer() = _pointer;
    _pointerInside = x >= 0 && y >= 0 && x < _width && y < _height;
}

void Stage::pointerMove(double x, double y)
{
    auto self = weak_from_this().lock();
    setPointer(x, y);
    // The dragged sprite follows first, so that what lies under the pointer is judged with it moved.
    Sprite::updateDrag(x, y);
    InteractiveObject* target = hitTarget(x, y);
    updateHover(_pointerInside || _leftDown || _rightDown ? target : nullptr);
    updateCursor(target);
    dispatchMouse(MouseEvent::MOUSE_MOVE, target);
}

void Stage::pointerButton(bool down, app::PointerButton button, double x, double y)
{
    if (button != app::PointerButton::LEFT && button != app::PointerButton::RIGHT) return;
    auto self = weak_from_this().lock();
    setPointer(x, y);
    InteractiveObject* target = hitTarget(x, y);
    auto keepTarget = target->weak_from_this().lock();

    if (button == app::PointerButton::LEFT) {
        if (down) {
            updateHover(target);
            // A press on an input field focuses it; a press elsewhere takes the focus from a text field.
            if (target->isTextInput()) {
                setFocus(target);
            } else if (auto* f = focus(); f && f->isTextInput()) {
                setFocus(nullptr);
            }
            _leftDown = true;
            _pressTarget = weakOf(target);
            // Keep move and release events coming while the button is held outside the window.
            if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_CaptureMouse(SDL_TRUE);
            dispatchMouse(MouseEvent::MOUSE_DOWN, target);
        } else {
            _leftDown = false;
            if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_CaptureMouse(SDL_FALSE);
            InteractiveObject* pressed = _pressTarget.get();
            _pressTarget.reset();
            dispatchMouse(MouseEvent::MOUSE_UP, target);
            if (pressed == target) dispatchMouse(MouseEvent::CLICK, target);
        }
    } else {
        if (down) {
            updateHover(target);
            _rightDown = true;
            _rightPressTarget = weakOf(target);
            dispatchMouse(MouseEvent::RIGHT_MOUSE_DOWN, target);
        } else {
            _rightDown = false;
            InteractiveObject* pressed = _rightPressTarget.get();
            _rightPressTarget.reset();
            dispatchMouse(MouseEvent::RIGHT_MOUSE_UP, target);
            if (pressed == target) dispatchMouse(MouseEvent::RIGHT_CLICK, target);
        }
    }
    if (!down) {
        // The release may end a capture outside the window, or listeners may have changed the tree.
        InteractiveObject* now = hitTarget(_pointer.x, _pointer.y);
        updateHover(_pointerInside || _leftDown || _rightDown ? now : nullptr);
        updateCursor(now);
    }
}

void Stage::wheel(int notches)
{
    if (notches == 0) return;
    auto self = weak_from_this().lock();
    InteractiveObject* target = _pointerKnown ? hitTarget(_pointer.x, _pointer.y) : this;
    dispatchMouse(MouseEvent::MOUSE_WHEEL, target, notches * 3);
}

InteractiveObject* Stage::keyTarget()
{
    InteractiveObject* f = focus();
    if (!f || f == this) return this;
    // A focus taken off the stage no longer receives keys; they go to the stage. (An object given the stage by
    // hand keeps them.)
    if (f->stage() != this) {
        _focus.reset();
        return this;
    }
    return f;
}

void Stage::key(bool down, const app::KeyInput& key)
{
    auto self = weak_from_this().lock();
    _ctrl = key.ctrl;
    _alt = key.alt;
    _shift = key.shift;
    if (key.keyCode == 0 && key.charCode == 0) return;
    // Auto-repeat arrives as further key-downs and is passed on as such.
    events::KeyboardEvent event(down ? events::KeyboardEvent::KEY_DOWN : events::KeyboardEvent::KEY_UP, true, false,
                                key.charCode, key.keyCode, key.location, key.ctrl, key.alt, key.shift);
    InteractiveObject* target = keyTarget();
    auto keep = target->weak_from_this().lock();
    target->dispatchEvent(event);
    // A focus that has the stage only by hand has no path up to it: the stage's listeners hear the key still.
    if (target != this && target->root() != this) dispatchEvent(event);
}

void Stage::textInput(const std::string& text)
{
    InteractiveObject* f = focus();
    if (!f || !f->isTextInput() || text.empty()) return;
    auto keep = f->weak_from_this().lock();
    events::TextEvent event(events::TextEvent::TEXT_INPUT, true, true, text);
    f->dispatchEvent(event);
}

void Stage::windowResized(int width, int height)
{
    _hoverCheckChanges = HOVER_UNCHECKED;
    setStageSize(width, height);
}

void Stage::pointerLeftWindow()
{
    _hoverCheckChanges = HOVER_UNCHECKED;
    _pointerInside = false;
    // While a button is held the pointer stays captured; the release settles hovering.
    if (!_leftDown && !_rightDown) {
        auto self = weak_from_this().lock();
        updateHover(nullptr);
        applyCursor(CursorKind::ARROW);
    }
}

void Stage::pointerEnteredWindow()
{
    _hoverCheckChanges = HOVER_UNCHECKED;
    _pointerInside = true;
}

// --- Pointer events ----------------------------------------------------------------------------------------

void Stage::dispatchMouse(const std::string& type, InteractiveObject* target, int delta)
{
    if (!target) return;
    auto keep = target->weak_from_this().lock();
    bool bubbles = type != MouseEvent::ROLL_OVER && type != MouseEvent::ROLL_OUT;
    geom::Point local = target->globalToLocal(_pointer);
    MouseEvent event(type, bubbles, false, local.x, local.y);
    event.setStagePosition(_pointer.x, _pointer.y);
    event.setDelta(delta);
    event.setButtonDown(_leftDown);
    event.setModifiers(_ctrl, _alt, _shift);
    target->dispatchEvent(event);
}

void Stage::updateHover(InteractiveObject* target)
{
    if (target == this) target = nullptr;
    InteractiveObject* old = _overTarget.get();
    if (target == old && (target || _rollChain.empty())) return;

    // The new chain: the target and its ancestors below the stage, innermost first.
    std::vector<Weak> chain;
    std::vector<std::shared_ptr<events::EventDispatcher>> keep;
    for (DisplayObject* o = target; o && o != this; o = o->parent()) {
        auto* io = o->asInteractive();
        if (!io) continue;
        chain.push_back(weakOf(io));
        keep.push_back(io->weak_from_this().lock());
    }
    auto inChain = [](const std::vector<Weak>& list, InteractiveObject* o) {
        return std::any_of(list.begin(), list.end(), [o](const Weak& w) { return w.get() == o; });
    };
    std::vector<InteractiveObject*> left;
    for (const auto& w : _rollChain) {
        InteractiveObject* o = w.get();
        if (o && !inChain(chain, o)) {
            left.push_back(o);
            keep.push_back(o->weak_from_this().lock());
        }
    }
    std::vector<InteractiveObject*> entered;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!inChain(_rollChain, it->get())) entered.push_back(it->get());
    }
    if (old) keep.push_back(old->weak_from_this().lock());

    // State first: listeners below may move the pointer's world again.
    _overTarget = weakOf(target);
    _rollChain = chain;

    if (old && old != target) {
        geom::Point local = old->globalToLocal(_pointer);
        MouseEvent out(MouseEvent::MOUSE_OUT, true, false, local.x, local.y);
        out.setStagePosition(_pointer.x, _pointer.y);
        out.setButtonDown(_leftDown);
        out.setRelatedObject(target);
        old->dispatchEvent(out);
    }
    for (auto* o : left) dispatchMouse(MouseEvent::ROLL_OUT, o);
    if (target && target != old) {
        geom::Point local = target->globalToLocal(_pointer);
        MouseEvent over(MouseEvent::MOUSE_OVER, true, false, local.x, local.y);
        over.setStagePosition(_pointer.x, _pointer.y);
        over.setButtonDown(_leftDown);
        over.setRelatedObject(old);
        target->dispatchEvent(over);
    }
    for (auto* o : entered) dispatchMouse(MouseEvent::ROLL_OVER, o);
}

void Stage::updateCursor(InteractiveObject* target)
{
    CursorKind kind = CursorKind::ARROW;
    if (target && target->isTextInput()) {
        kind = CursorKind::IBEAM;
    } else {
        for (DisplayObject* o = target; o && o != this; o = o->parent()) {
            auto* sprite = dynamic_cast<Sprite*>(o);
            if (sprite && sprite->buttonMode() && sprite->useHandCursor()) {
                kind = CursorKind::HAND;
                break;
            }
        }
    }
    applyCursor(kind);
}

void Stage::applyCursor(CursorKind kind)
{
    if (kind == _cursor) return;
    _cursor = kind;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (!_systemCursors) _systemCursors = std::make_unique<SystemCursors>();
    auto& shape = _systemCursors->shapes[static_cast<size_t>(kind)];
    if (!shape) {
        SDL_SystemCursor id = kind == CursorKind::HAND    ? SDL_SYSTEM_CURSOR_HAND
                              : kind == CursorKind::IBEAM ? SDL_SYSTEM_CURSOR_IBEAM
                                                          : SDL_SYSTEM_CURSOR_ARROW;
        shape = SDL_CreateSystemCursor(id);
    }
    if (shape) SDL_SetCursor(shape);
}

// --- Frame and render --------------------------------------------------------------------------------------

void Stage::enterFrame(long long /*nowMs*/)
{
    auto self = weak_from_this().lock();
    events::EventDispatcher::broadcastEnterFrame();
    // Objects that appeared under (or left from under) a still pointer are noticed once per frame. When neither
    // the pointer nor the display list changed since the last check, its answer still holds: no walk. Every
    // change of the pointer or the window forgets the last check, so the list's count alone tells.
    if (_pointerKnown && (_pointerInside || _leftDown || _rightDown)) {
        const uint64_t changes = treeChanges();
        if (changes == _hoverCheckChanges) return;
        ++_hoverWalks;
        InteractiveObject* target = hitTarget(_pointer.x, _pointer.y);
        updateHover(target);
        updateCursor(target);
        // Taken before the listeners of this check ran: whatever they changed is looked at next frame.
        _hoverCheckChanges = changes;
    }
}

Renderer& Stage::renderer()
{
    if (!_renderer) _renderer = std::make_unique<Renderer>();
    return *_renderer;
}

bool Stage::render(int framebufferWidth, int framebufferHeight)
{
    return renderer().renderStage(*this, framebufferWidth, framebufferHeight);
}

} // namespace platform::display
