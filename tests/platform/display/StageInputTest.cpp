// SDL input turned into stage events: pointer order, hovering, drags, wheel, keys, focus, text and window events.
#include "platform/display/Graphics.h"
#include "platform/display/Keyboard.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/FocusEvent.h"
#include "platform/events/FullScreenEvent.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/events/TextEvent.h"
#include "support/EventRecorder.h"
#include "support/SyntheticInput.h"

#include <gtest/gtest.h>

using namespace platform::display;
using platform::events::Event;
using platform::events::FocusEvent;
using platform::events::FullScreenEvent;
using platform::events::KeyboardEvent;
using platform::events::Listener;
using platform::events::MouseEvent;
using platform::events::TextEvent;
using testsupport::EventRecorder;
using namespace testsupport;

namespace {

// Draws the rectangle from the sprite's own origin, so a box covers x to x+w and y to y+h in its
// parent; the tests pick pointer positions from those ranges.
SpritePtr box(const std::string& name, double x, double y, double w, double h)
{
    auto s = Sprite::create();
    s->setName(name);
    s->setX(x);
    s->setY(y);
    s->graphics()->beginFill(0x808080);
    s->graphics()->drawRect(0, 0, w, h);
    s->graphics()->endFill();
    return s;
}

// An editable field stand-in: takes the focus on a press and wants text input.
class InputBox : public Sprite {
public:
    // This answer is the one difference from a plain Sprite: the stage moves the focus here on a
    // press and shows the I-beam cursor over it.
    bool isTextInput() const override { return true; }
};

// Covers left and right buttons but has no middle-button type, so an empty log in the
// middle-button case means that none of these six types was sent.
const std::vector<std::string> pointerTypes = {MouseEvent::MOUSE_DOWN,     MouseEvent::MOUSE_UP,
                                               MouseEvent::CLICK,          MouseEvent::RIGHT_MOUSE_DOWN,
                                               MouseEvent::RIGHT_MOUSE_UP, MouseEvent::RIGHT_CLICK};
const std::vector<std::string> hoverTypes = {MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT, MouseEvent::ROLL_OVER,
                                             MouseEvent::ROLL_OUT};

} // namespace

// A click needs press and release on the same object, while the release event goes to whatever
// lies under the pointer at that moment.
TEST(StageInput, ReleaseSendsMouseUpBeforeClickOnlyOnThePressTarget)
{
    struct Case {
        const char* what;
        Uint8 button;
        int releaseX;
        std::vector<std::string> expected;
    };
    // The press is at x 20, inside a (0 to 50). Releasing at 120 lands in b (100 to 150), so b
    // gets the mouseUp and neither box gets a click.
    const Case cases[] = {
        {"left release on the press target",
         SDL_BUTTON_LEFT,
         20,
         {"mouseDown@a", "mouseDown@stage", "mouseUp@a", "mouseUp@stage", "click@a", "click@stage"}},
        {"left release elsewhere: no click",
         SDL_BUTTON_LEFT,
         120,
         {"mouseDown@a", "mouseDown@stage", "mouseUp@b", "mouseUp@stage"}},
        {"right button",
         SDL_BUTTON_RIGHT,
         20,
         {"rightMouseDown@a", "rightMouseDown@stage", "rightMouseUp@a", "rightMouseUp@stage", "rightClick@a",
          "rightClick@stage"}},
        {"middle button is ignored", SDL_BUTTON_MIDDLE, 20, {}},
    };
    // A new stage per case keeps a press or hover state from one case out of the next.
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        auto stage = Stage::create(300, 100);
        auto a = box("a", 0, 0, 50, 50);
        auto b = box("b", 100, 0, 50, 50);
        stage->addChild(a);
        stage->addChild(b);
        EventRecorder rec;
        rec.listen(*a, "a", pointerTypes);
        rec.listen(*b, "b", pointerTypes);
        rec.listen(*stage, "stage", pointerTypes);
        stage->handleInput(mouseButton(true, 20, 20, tc.button));
        stage->handleInput(mouseButton(false, tc.releaseX, 20, tc.button));
        // Comparing the whole log checks order as well as content: an extra event, or a click
        // ahead of its mouseUp, fails the case.
        EXPECT_EQ(rec.log, tc.expected);
    }
}

TEST(StageInput, ToggleReadsItsNewStateInTheClickHandler)
{
    // A button that flips on its stage "mouseUp" sees the flipped state in its "click".
    auto stage = Stage::create(300, 100);
    auto button = box("button", 0, 0, 50, 50);
    stage->addChild(button);
    bool selected = false;
    bool seenInClick = false;
    // The toggle listens on the stage, not on the button, so mouseUp has to finish bubbling before
    // click is dispatched. A click sent between the two would still read false.
    stage->addEventListener(MouseEvent::MOUSE_UP, Listener::function([&](Event&) { selected = !selected; }));
    button->addEventListener(MouseEvent::CLICK, Listener::function([&](Event&) { seenInClick = selected; }));
    stage->handleInput(mouseButton(true, 10, 10));
    stage->handleInput(mouseButton(false, 10, 10));
    EXPECT_TRUE(seenInClick);
}

TEST(StageInput, MouseEventFieldsAreRelativeToTheTarget)
{
    auto stage = Stage::create(300, 100);
    auto outer = box("outer", 50, 10, 200, 80);
    // Nested offsets add up: inner starts at stage (50+20, 10+5) = (70, 15). The press at (80, 25)
    // is therefore (10, 10) inside inner, but would be (30, 15) measured from outer.
    auto inner = box("inner", 20, 5, 50, 50);
    outer->addChild(inner);
    stage->addChild(outer);
    // Starting at -1 and false, values the checks below do not accept, makes a handler that never
    // ran show up as a failure.
    double localX = -1, localY = -1, stageX = -1;
    bool shift = false, buttonDown = false;
    // Listening on outer while pressing inner makes target and current target differ, which is
    // what tells the two possible origins of localX apart.
    outer->addEventListener(MouseEvent::MOUSE_DOWN, Listener::function([&](Event& e) {
                                auto& m = static_cast<MouseEvent&>(e);
                                localX = m.localX();
                                localY = m.localY();
                                stageX = m.stageX();
                                shift = m.shiftKey();
                                buttonDown = m.buttonDown();
                            }));
    // The mouse input below is built without a modifier, so the Shift state it reports has to come
    // from this earlier key press.
    stage->handleInput(key(true, SDLK_LSHIFT, KMOD_LSHIFT));
    stage->handleInput(mouseButton(true, 80, 25));
    EXPECT_EQ(localX, 10) << "relative to the target (inner), not the current target";
    EXPECT_EQ(localY, 10);
    EXPECT_EQ(stageX, 80);
    EXPECT_TRUE(shift);
    EXPECT_TRUE(buttonDown);
}

// The over and out events bubble through the parents; the roll events are sent separately to each
// object entered or left, always in the target phase.
TEST(StageInput, RollOverAndOutAlongTheTargetChain)
{
    auto stage = Stage::create(400, 100);
    auto row = box("row", 0, 0, 300, 50);
    auto left = box("left", 10, 10, 30, 30);
    auto right = box("right", 100, 10, 30, 30);
    row->addChild(left);
    row->addChild(right);
    stage->addChild(row);
    EventRecorder rec;
    // The extra arguments go with the phase suffix in the expected entries, such as ":bubble";
    // recorders set up without them log just type and name.
    rec.listen(*row, "row", hoverTypes, false, true);
    rec.listen(*left, "left", hoverTypes, false, true);
    rec.listen(*right, "right", hoverTypes, false, true);

    struct Step {
        const char* what;
        int x, y;
        std::vector<std::string> expected;
    };
    // The steps share one stage, and each starts where the previous one left the pointer, so their
    // order matters. Roll-overs run from parent to child. An object that contains both the old and
    // the new target gets no roll event: from left (10 to 40) to right (100 to 130) the row just
    // hears bubbled events.
    const Step steps[] = {
        {"onto a child from outside",
         20,
         20,
         {"mouseOver@left:target", "mouseOver@row:bubble", "rollOver@row:target", "rollOver@left:target"}},
        {"within the same child: nothing", 25, 25, {}},
        {"to the sibling: over/out bubble, the row is not rolled",
         110,
         20,
         {"mouseOut@left:target", "mouseOut@row:bubble", "rollOut@left:target", "mouseOver@right:target",
          "mouseOver@row:bubble", "rollOver@right:target"}},
        {"onto the row itself",
         200,
         20,
         {"mouseOut@right:target", "mouseOut@row:bubble", "rollOut@right:target", "mouseOver@row:target"}},
        {"off everything", 350, 80, {"mouseOut@row:target", "rollOut@row:target"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Clearing before the motion keeps each log to its own step, while the stage still
        // remembers which object was hovered.
        rec.clear();
        stage->handleInput(mouseMotion(step.x, step.y));
        EXPECT_EQ(rec.log, step.expected);
    }

    // Leaving the window rolls out too.
    stage->handleInput(mouseMotion(20, 20));
    // Drops the events of moving back onto left, so the log holds just what leaving the window
    // causes.
    rec.clear();
    stage->handleInput(pointerLeftWindow());
    // Roll-outs run the other way round from roll-overs: the child first, then the row that
    // contains it.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"mouseOut@left:target", "mouseOut@row:bubble", "rollOut@left:target",
                                                 "rollOut@row:target"}));
}

TEST(StageInput, FrameRecheckNoticesObjectsUnderAStillPointer)
{
    auto stage = Stage::create(400, 100);
    // Gives the stage a pointer position while nothing lies there. The frame check later uses this
    // stored position, as no further motion is sent.
    stage->handleInput(mouseMotion(20, 20));
    auto popup = box("popup", 0, 0, 50, 50);
    EventRecorder rec;
    rec.listen(*popup, "popup", hoverTypes);
    stage->addChild(popup);
    EXPECT_TRUE(rec.log.empty()) << "nothing until the frame";
    // The frame repeats the hit test at (20, 20), which the popup (0 to 50) now covers, and sends
    // the same events a real motion would.
    stage->enterFrame(16);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"mouseOver@popup", "rollOver@popup"}));
    rec.clear();
    stage->removeChild(popup);
    stage->enterFrame(33);
    // The popup has already left the stage when this frame runs, yet it still receives its out and
    // roll-out, so code that reacted to the hover can undo it.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"mouseOut@popup", "rollOut@popup"}));
}

// Capture here means that moves and the release still arrive from outside the window. They go to
// the stage, not to the object that was pressed.
TEST(StageInput, PointerIsCapturedWhileTheButtonIsHeld)
{
    auto stage = Stage::create(300, 100);
    auto knob = box("knob", 0, 0, 50, 50);
    stage->addChild(knob);
    EventRecorder rec;
    rec.listen(*knob, "knob", {MouseEvent::MOUSE_MOVE, MouseEvent::MOUSE_UP, MouseEvent::CLICK, MouseEvent::ROLL_OUT});
    rec.listen(*stage, "stage", {MouseEvent::MOUSE_MOVE, MouseEvent::MOUSE_UP, MouseEvent::CLICK});
    stage->handleInput(mouseMotion(10, 10));
    stage->handleInput(mouseButton(true, 10, 10));
    // Discards the events of the setup motion and press.
    rec.clear();
    stage->handleInput(pointerLeftWindow());
    // x = -40 lies outside the stage, so no object is hit and the move goes to the stage itself.
    stage->handleInput(mouseMotion(-40, 10));
    stage->handleInput(mouseButton(false, -40, 10));
    // There is no click entry because the release did not land on knob, where the press began.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"rollOut@knob", "mouseMove@stage", "mouseUp@stage"}));
    // A release outside the window must still clear the held state, or later motion would be
    // treated as if the button were down.
    EXPECT_FALSE(stage->isButtonDown());
}

// A dragged position is the pointer minus the grab offset, then clamped into the bounds if there
// are any.
TEST(StageInput, DragFollowsThePointerWithinNormalisedBounds)
{
    struct Case {
        const char* what;
        bool lockCenter;
        std::optional<platform::geom::Rectangle> bounds;
        int toX, toY;
        double x, y;
    };
    // The piece sits at (10, 10) and is grabbed at (20, 20), an offset of 10 on both axes, so a
    // pointer at (150, 60) puts it at (140, 50). Bounds of 100 by 30 cut that to (100, 30). Height
    // 0 leaves y = 10 as the one allowed value. Extents of -100 and -30 from (100, 30) describe
    // the same area as the 0 to 100 by 0 to 30 case.
    const Case cases[] = {
        {"keeps the grab offset", false, std::nullopt, 150, 60, 140, 50},
        {"origin on the pointer", true, std::nullopt, 150, 60, 150, 60},
        {"clamped into bounds", false, platform::geom::Rectangle(0, 0, 100, 30), 150, 60, 100, 30},
        {"zero height fixes the axis", false, platform::geom::Rectangle(0, 10, 200, 0), 150, 60, 140, 10},
        {"negative extents are normalised", false, platform::geom::Rectangle(100, 30, -100, -30), 150, 60, 100, 30},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        auto stage = Stage::create(300, 100);
        auto holder = Sprite::create();
        holder->setX(0);
        auto piece = box("piece", 10, 10, 20, 20);
        holder->addChild(piece);
        stage->addChild(holder);
        // The press has to come before startDrag, which takes the grab offset from the pointer
        // position the stage last saw.
        stage->handleInput(mouseButton(true, 20, 20));
        piece->startDrag(tc.lockCenter, tc.bounds);
        stage->handleInput(mouseMotion(tc.toX, tc.toY));
        EXPECT_DOUBLE_EQ(piece->x(), tc.x);
        EXPECT_DOUBLE_EQ(piece->y(), tc.y);
        // Any sprite's stopDrag ends the one drag.
        Sprite::create()->stopDrag();
        // The current drag is shared by all sprites, which is why a new, unattached sprite can end
        // it. Ending it also keeps it out of the next case.
        EXPECT_EQ(Sprite::draggedSprite(), nullptr);
        // A drag still running would pull x down to 5 or less here, a value no case expects, so an
        // unchanged x proves that the drag is over.
        stage->handleInput(mouseMotion(5, 5));
        EXPECT_DOUBLE_EQ(piece->x(), tc.x);
    }
}

TEST(StageInput, DragInAScaledParentAndWithAHandSetStage)
{
    auto stage = Stage::create(300, 100);
    auto parent = Sprite::create();
    parent->setScaleX(2);
    parent->setScaleY(2);
    stage->addChild(parent);
    auto handle = box("handle", 0, 0, 10, 10);
    parent->insertChildRaw(handle, 0); // never told of the stage
    // With the raw insert, this call is what links the handle to a stage, and through it to the
    // pointer position that startDrag needs.
    handle->setStage(stage.get());
    stage->handleInput(mouseMotion(10, 10));
    handle->startDrag();
    // The pointer moves by (40, 20) on the stage. The parent's scale of 2 halves that to (20, 10)
    // in the coordinates x and y are kept in.
    stage->handleInput(mouseMotion(50, 30));
    EXPECT_DOUBLE_EQ(handle->x(), 20) << "moves in the parent's coordinates";
    EXPECT_DOUBLE_EQ(handle->y(), 10);
    // The drag is not tied to this stage, so it is ended here instead of being left for the next
    // test.
    handle->stopDrag();
}

TEST(StageInput, WheelDeltaIsThreePerNotch)
{
    struct Case {
        int notches;
        bool flipped;
        int delta;
    };
    // The sign follows the notches and is reversed when the flipped flag is set: 1 notch gives 3,
    // or -3 when flipped, and -2 notches give -6.
    const Case cases[] = {{1, false, 3}, {-2, false, -6}, {1, true, -3}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.notches);
        auto stage = Stage::create(300, 100);
        auto area = box("area", 0, 0, 100, 100);
        stage->addChild(area);
        // The wheel input carries no position, so the stage aims it at the last known pointer
        // position; this motion places that over area.
        stage->handleInput(mouseMotion(10, 10));
        int delta = 0;
        std::string target;
        stage->addEventListener(MouseEvent::MOUSE_WHEEL, Listener::function([&](Event& e) {
                                    delta = static_cast<MouseEvent&>(e).delta();
                                    target = static_cast<platform::display::DisplayObject*>(e.target())->name();
                                }));
        stage->handleInput(mouseWheel(tc.notches, tc.flipped));
        EXPECT_EQ(delta, tc.delta);
        EXPECT_EQ(target, "area") << "dispatched under the pointer, bubbling to the stage";
    }
}

// The key code names the key and ignores modifiers; the character code is what the key would type,
// or 0 for keys such as arrows and function keys.
TEST(StageInput, KeyCodesCharCodesAndModifiers)
{
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        unsigned keyCode;
        unsigned charCode;
    };
    // Shift changes just the character: 9 keeps key code 57 but gives '('. Ctrl leaves the letter
    // alone, so Ctrl+D gives 'd' and no control character. Keypad digits have key codes of their
    // own (96 for 0) but the same characters as the main row, while keypad Enter shares 13 with
    // Return. Delete has a character code, 127, unlike its neighbour Insert.
    const Case cases[] = {
        {SDLK_BACKSPACE, 0, 8, 8},
        {SDLK_TAB, 0, 9, 9},
        {SDLK_RETURN, 0, 13, 13},
        {SDLK_KP_ENTER, 0, 13, 13},
        {SDLK_LSHIFT, KMOD_LSHIFT, 16, 0},
        {SDLK_RCTRL, KMOD_RCTRL, 17, 0},
        {SDLK_LALT, KMOD_LALT, 18, 0},
        {SDLK_PAUSE, 0, 19, 0},
        {SDLK_CAPSLOCK, 0, 20, 0},
        {SDLK_ESCAPE, 0, 27, 27},
        {SDLK_SPACE, 0, 32, 32},
        {SDLK_PAGEUP, 0, 33, 0},
        {SDLK_PAGEDOWN, 0, 34, 0},
        {SDLK_END, 0, 35, 0},
        {SDLK_HOME, 0, 36, 0},
        {SDLK_LEFT, 0, 37, 0},
        {SDLK_UP, 0, 38, 0},
        {SDLK_RIGHT, 0, 39, 0},
        {SDLK_DOWN, 0, 40, 0},
        {SDLK_INSERT, 0, 45, 0},
        {SDLK_DELETE, 0, 46, 127},
        {SDLK_0, 0, 48, '0'},
        {SDLK_9, KMOD_LSHIFT, 57, '('},
        {SDLK_a, 0, 65, 'a'},
        {SDLK_d, KMOD_LCTRL, 68, 'd'},
        {SDLK_z, KMOD_RSHIFT, 90, 'Z'},
        {SDLK_KP_0, 0, 96, '0'},
        {SDLK_KP_9, 0, 105, '9'},
        {SDLK_KP_MULTIPLY, 0, 106, '*'},
        {SDLK_KP_PLUS, 0, 107, '+'},
        {SDLK_KP_MINUS, 0, 109, '-'},
        {SDLK_KP_PERIOD, 0, 110, '.'},
        {SDLK_KP_DIVIDE, 0, 111, '/'},
        {SDLK_F1, 0, 112, 0},
        {SDLK_F12, 0, 123, 0},
        {SDLK_NUMLOCKCLEAR, 0, 144, 0},
        {SDLK_SCROLLLOCK, 0, 145, 0},
        {SDLK_SEMICOLON, 0, 186, ';'},
        {SDLK_EQUALS, 0, 187, '='},
        {SDLK_COMMA, 0, 188, ','},
        {SDLK_MINUS, 0, 189, '-'},
        {SDLK_PERIOD, 0, 190, '.'},
        {SDLK_SLASH, KMOD_LSHIFT, 191, '?'},
        {SDLK_BACKQUOTE, 0, 192, '`'},
        {SDLK_LEFTBRACKET, 0, 219, '['},
        {SDLK_BACKSLASH, 0, 220, '\\'},
        {SDLK_RIGHTBRACKET, 0, 221, ']'},
        {SDLK_QUOTE, 0, 222, '\''},
    };
    auto stage = Stage::create();
    unsigned keyCode = 0, charCode = 0;
    bool ctrl = false, shift = false, alt = false;
    stage->addEventListener(KeyboardEvent::KEY_DOWN, Listener::function([&](Event& e) {
                                auto& k = static_cast<KeyboardEvent&>(e);
                                keyCode = k.keyCode();
                                charCode = k.charCode();
                                ctrl = k.ctrlKey();
                                shift = k.shiftKey();
                                alt = k.altKey();
                            }));
    for (const auto& tc : cases) {
        SCOPED_TRACE(SDL_GetKeyName(tc.sym));
        // No row expects 9999, so a key that sends no event fails instead of passing on values
        // left by the row before.
        keyCode = charCode = 9999;
        stage->handleInput(key(true, tc.sym, tc.mod));
        EXPECT_EQ(keyCode, tc.keyCode);
        EXPECT_EQ(charCode, tc.charCode);
        // The KMOD masks cover the left and the right key. Rows send no key releases, so these
        // flags must follow the modifiers of the current input: Shift is set in one row and has to
        // be gone in the next.
        EXPECT_EQ(ctrl, (tc.mod & KMOD_CTRL) != 0);
        EXPECT_EQ(shift, (tc.mod & KMOD_SHIFT) != 0);
        EXPECT_EQ(alt, (tc.mod & KMOD_ALT) != 0);
    }
}

TEST(StageInput, KeysGoToTheFocusBubbleAndRepeat)
{
    auto stage = Stage::create();
    auto world = box("world", 0, 0, 10, 10);
    stage->addChild(world);
    EventRecorder rec;
    rec.listen(*world, "world", {KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_UP});
    rec.listen(*stage, "stage", {KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_UP});

    stage->handleInput(key(true, SDLK_a));
    EXPECT_EQ(rec.log, (std::vector<std::string>{"keyDown@stage"})) << "no focus: the stage";

    rec.clear();
    stage->setFocus(world.get());
    stage->handleInput(key(true, SDLK_RIGHT));
    // The last argument marks an auto-repeat. Repeats are passed on as further keyDown events, so
    // three downs are followed by a single keyUp.
    stage->handleInput(key(true, SDLK_RIGHT, 0, true));
    stage->handleInput(key(true, SDLK_RIGHT, 0, true));
    stage->handleInput(key(false, SDLK_RIGHT));
    EXPECT_EQ(rec.log, (std::vector<std::string>{"keyDown@world", "keyDown@stage", "keyDown@world", "keyDown@stage",
                                                 "keyDown@world", "keyDown@stage", "keyUp@world", "keyUp@stage"}));

    // A focus taken off the list gives the keys back to the stage.
    rec.clear();
    stage->removeChild(world);
    stage->handleInput(key(true, SDLK_b));
    EXPECT_EQ(rec.log, (std::vector<std::string>{"keyDown@stage"}));
    // Removing the focused object also clears the focus, so focus() does not hand out an object
    // that has left the stage.
    EXPECT_EQ(stage->focus(), nullptr);

    // An object off the list that was given the stage by hand keeps the focus, and the stage still hears keys.
    rec.clear();
    auto loose = box("loose", 0, 0, 10, 10);
    // Without a parent there is no path to bubble along, so the "keyDown@stage" entry below has to
    // come from the stage delivering the key to itself as well.
    loose->setStage(stage.get());
    rec.listen(*loose, "loose", {KeyboardEvent::KEY_DOWN});
    stage->setFocus(loose.get());
    stage->handleInput(key(true, SDLK_c));
    EXPECT_EQ(rec.log, (std::vector<std::string>{"keyDown@loose", "keyDown@stage"}));
}

TEST(StageInput, FocusFollowsPressesOnInputFieldsAndReceivesText)
{
    auto stage = Stage::create(300, 100);
    auto field = std::make_shared<InputBox>();
    field->setName("field");
    field->graphics()->beginFill(0xFFFFFF);
    field->graphics()->drawRect(0, 0, 100, 20);
    auto other = box("other", 150, 0, 50, 50);
    stage->addChild(field);
    stage->addChild(other);
    EventRecorder rec;
    rec.listen(*field, "field", {FocusEvent::FOCUS_IN, FocusEvent::FOCUS_OUT, TextEvent::TEXT_INPUT});
    std::string typed;
    field->addEventListener(TextEvent::TEXT_INPUT,
                            Listener::function([&](Event& e) { typed += static_cast<TextEvent&>(e).text(); }));

    // Text that arrives while nothing has the focus is dropped, not kept for the field that gets
    // the focus next.
    stage->handleInput(textInput("x"));
    EXPECT_TRUE(typed.empty()) << "no text without the focus";

    stage->handleInput(mouseButton(true, 10, 10));
    stage->handleInput(mouseButton(false, 10, 10));
    EXPECT_EQ(stage->focus(), field.get());
    // The two escaped bytes are one accented letter in UTF-8. The text must arrive whole and in a
    // single event, as the one textInput entry in the log confirms.
    stage->handleInput(textInput("h\xC3\xA9"));
    EXPECT_EQ(typed, "h\xC3\xA9");

    // The pressed box is not a text input, so the focus becomes null instead of moving to that
    // box.
    stage->handleInput(mouseButton(true, 160, 10));
    EXPECT_EQ(stage->focus(), nullptr) << "a press elsewhere takes the focus from the field";
    EXPECT_EQ(rec.log, (std::vector<std::string>{"focusIn@field", "textInput@field", "focusOut@field"}));

    // A press elsewhere leaves a non-text focus alone.
    stage->setFocus(other.get());
    // (290, 90) hits neither the field nor the other box. Pressing empty space takes the focus
    // away from a text input, but not from an object that was given it by setFocus.
    stage->handleInput(mouseButton(true, 290, 90));
    EXPECT_EQ(stage->focus(), other.get());
}

TEST(StageInput, HandCursorOverButtonModeSubtrees)
{
    auto stage = Stage::create(300, 100);
    auto button = box("button", 0, 0, 100, 100);
    button->setButtonMode(true);
    auto icon = box("icon", 10, 10, 20, 20);
    button->addChild(icon);
    auto plain = box("plain", 150, 0, 50, 50);
    auto field = std::make_shared<InputBox>();
    field->graphics()->beginFill(0);
    // The offset is in the drawing, not in the sprite's x, so the field is hit from 220 to 270
    // while the sprite itself stays at 0.
    field->graphics()->drawRect(220, 0, 50, 50);
    stage->addChild(button);
    stage->addChild(plain);
    stage->addChild(field);
    struct Case {
        int x, y;
        CursorKind cursor;
    };
    // (15, 15) is on the icon, which has no button mode of its own and gets the hand from its
    // parent. (290, 90) is over nothing and falls back to the arrow.
    const Case cases[] = {{15, 15, CursorKind::HAND},
                          {50, 50, CursorKind::HAND},
                          {160, 10, CursorKind::ARROW},
                          {230, 10, CursorKind::IBEAM},
                          {290, 90, CursorKind::ARROW}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.x);
        stage->handleInput(mouseMotion(tc.x, tc.y));
        EXPECT_EQ(stage->cursor(), tc.cursor);
    }
    button->setUseHandCursor(false);
    // The pointer was last over empty space, so it has to return to the button before the check
    // means anything. Turning the hand off on the button also covers the icon inside it.
    stage->handleInput(mouseMotion(15, 15));
    EXPECT_EQ(stage->cursor(), CursorKind::ARROW);
}

TEST(StageInput, WindowResizeFullScreenAndFrameRate)
{
    auto stage = Stage::create(640, 384);
    EventRecorder rec;
    rec.listen(*stage, "stage", {Event::RESIZE, FullScreenEvent::FULL_SCREEN});
    stage->handleInput(windowSize(800, 600));
    // Repeating the same size must not send a second event; the final log has a single resize
    // entry.
    stage->handleInput(windowSize(800, 600));
    EXPECT_EQ(stage->stageWidth(), 800);
    EXPECT_EQ(stage->stageHeight(), 600);

    std::vector<bool> asked;
    bool windowAgrees = true;
    // The handler returns the state the window ends up in, not whether the request succeeded. It
    // returns false when asked to leave full screen, and the stage takes that as being back to
    // normal.
    stage->setFullScreenHandler([&](bool on) {
        asked.push_back(on);
        return on && windowAgrees;
    });
    bool fullInEvent = false;
    stage->addEventListener(FullScreenEvent::FULL_SCREEN, Listener::function([&](Event& e) {
                                fullInEvent = static_cast<FullScreenEvent&>(e).fullScreen();
                            }));
    stage->setDisplayState(StageDisplayState::FULL_SCREEN_INTERACTIVE);
    EXPECT_TRUE(stage->isFullScreen());
    // Checked before the switch back to normal, because that sends another event which overwrites
    // the flag.
    EXPECT_TRUE(fullInEvent);
    stage->setDisplayState(StageDisplayState::NORMAL);
    EXPECT_FALSE(stage->isFullScreen());
    windowAgrees = false;
    stage->setDisplayState(StageDisplayState::FULL_SCREEN_INTERACTIVE);
    EXPECT_FALSE(stage->isFullScreen()) << "the window refused: no change, no event";
    // The refused request still reaches the handler, hence three calls here but two fullScreen
    // events in the log below.
    EXPECT_EQ(asked, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(rec.log, (std::vector<std::string>{"resize@stage", "fullScreen@stage", "fullScreen@stage"}));

    double forwarded = 0;
    stage->setFrameRateHandler([&](double fps) { forwarded = fps; });
    stage->setFrameRate(60);
    EXPECT_EQ(forwarded, 60);
    // A negative rate is ignored and the previous 60 stays in force.
    stage->setFrameRate(-1);
    EXPECT_EQ(stage->frameRate(), 60);
}
