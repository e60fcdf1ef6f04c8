// The application's translation of SDL events into the loop's input: what the stage receives for each event
// the window system reports, and nothing for events that carry no input.
#include "platform/app/SdlInput.h"

#include "platform/display/Keyboard.h"
#include "platform/events/KeyboardEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

using platform::app::InputEvent;
using platform::app::PointerButton;
using platform::app::SdlInput;
using Kind = InputEvent::Kind;

namespace {

// The other builders start from this one and then fill in the fields of their own event. Used
// alone, as for the quit and user events, it gives an event with nothing set but its type.
SDL_Event ofType(Uint32 type)
{
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event motion(int x, int y)
{
    SDL_Event e = ofType(SDL_MOUSEMOTION);
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Press and release differ only in the event type. The state field is not filled in, so the
// expected "down" and "up" rest on the type alone.
SDL_Event button(bool down, Uint8 which, int x, int y)
{
    SDL_Event e = ofType(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The flipped flag changes the direction field and leaves the amounts as passed, so turning the
// sign round is left to the translation: 2 flipped is expected as -2.
SDL_Event wheel(int x, int y, bool flipped)
{
    SDL_Event e = ofType(SDL_MOUSEWHEEL);
    e.wheel.x = x;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// The modifiers travel in the event itself, so a case does not depend on which keys are really
// held while the test runs.
SDL_Event key(bool down, SDL_Keycode sym, Uint16 mod, bool repeat)
{
    SDL_Event e = ofType(down ? SDL_KEYDOWN : SDL_KEYUP);
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event text(const char* typed)
{
    SDL_Event e = ofType(SDL_TEXTINPUT);
    // Text must be shorter than the event's array. strncpy pads the remaining count with zeros, so
    // short text is terminated by the copy itself, and "" arrives as an empty string.
    std::strncpy(e.text.text, typed, sizeof(e.text.text) - 1);
    return e;
}

// For a size change data1 is the width and data2 the height; the enter, leave and exposed cases
// leave both at 0.
SDL_Event window(Uint8 what, int data1 = 0, int data2 = 0)
{
    SDL_Event e = ofType(SDL_WINDOWEVENT);
    e.window.event = what;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// What a translated event says, in one line.
std::string describe(const std::optional<InputEvent>& input)
{
    // An empty result gets a word of its own, so events without input fit the same table of
    // expected strings.
    if (!input) return "nothing";
    const InputEvent& e = *input;
    auto at = [&] { return " " + std::to_string(int(e.x)) + "," + std::to_string(int(e.y)); };
    // The return type is deduced, so each return has to be a std::string; a bare literal beside
    // them would not compile.
    auto buttonName = [&] {
        switch (e.button) {
        case PointerButton::LEFT:
            return std::string(" left");
        case PointerButton::RIGHT:
            return std::string(" right");
        case PointerButton::MIDDLE:
            return std::string(" middle");
        case PointerButton::OTHER:
            break;
        }
        return std::string(" other");
    };
    // Flags are added in a fixed order, ctrl, alt, shift, repeat, and only when set. Expected
    // strings have to keep that order. The parentheses are needed because + binds tighter than ?:.
    auto keyText = [&] {
        return " code " + std::to_string(e.key.keyCode) + " char " + std::to_string(e.key.charCode) + " at " +
               std::to_string(e.key.location) + (e.key.ctrl ? " ctrl" : "") + (e.key.alt ? " alt" : "") +
               (e.key.shift ? " shift" : "") + (e.key.repeat ? " repeat" : "");
    };
    switch (e.kind) {
    case Kind::POINTER_MOVE:
        return "move" + at();
    case Kind::BUTTON_DOWN:
        return "down" + buttonName() + at();
    case Kind::BUTTON_UP:
        return "up" + buttonName() + at();
    case Kind::WHEEL:
        return "wheel " + std::to_string(e.notches);
    case Kind::KEY_DOWN:
        return "key down" + keyText();
    case Kind::KEY_UP:
        return "key up" + keyText();
    case Kind::TEXT:
        return "text " + e.text;
    case Kind::WINDOW_SIZE:
        return "size " + std::to_string(e.width) + "x" + std::to_string(e.height);
    case Kind::POINTER_LEFT_WINDOW:
        return "pointer left";
    case Kind::POINTER_ENTERED_WINDOW:
        return "pointer entered";
    }
    // Reached only by a kind the switch does not list; it matches no expected string, so such a
    // case fails.
    return "?";
}

} // namespace

TEST(SdlInput, EachWindowSystemEventBecomesTheInputItStandsFor)
{
    using platform::events::KeyboardEvent;
    // The key locations come from the constants, so the expected strings follow them if their
    // values change.
    const std::string standard = std::to_string(KeyboardEvent::STANDARD);
    const std::string left = std::to_string(KeyboardEvent::LEFT);
    const std::string keypad = std::to_string(KeyboardEvent::NUM_PAD);
    struct Case {
        const char* what;
        SDL_Event event;
        std::string input;
    };
    // The key code names the key and the char code what it types: with shift, the A key keeps code
    // 65 while its char goes from 97 to 65. A modifier on either side counts, as right ctrl with
    // left alt shows. A key without a code is still reported, with code 0, while a wheel event
    // with no vertical movement and empty text give nothing.
    const Case cases[] = {
        {"pointer move", motion(30, -4), "move 30,-4"},
        {"left press", button(true, SDL_BUTTON_LEFT, 5, 6), "down left 5,6"},
        {"right release", button(false, SDL_BUTTON_RIGHT, 7, 8), "up right 7,8"},
        {"middle press", button(true, SDL_BUTTON_MIDDLE, 1, 1), "down middle 1,1"},
        {"side button", button(true, SDL_BUTTON_X1, 1, 1), "down other 1,1"},
        {"wheel away", wheel(0, 2, false), "wheel 2"},
        {"wheel towards", wheel(0, -1, false), "wheel -1"},
        {"flipped wheel", wheel(0, 2, true), "wheel -2"},
        {"sideways scroll", wheel(3, 0, false), "nothing"},
        {"letter", key(true, SDLK_a, KMOD_NONE, false), "key down code 65 char 97 at " + standard},
        {"shifted letter, repeated", key(true, SDLK_a, KMOD_LSHIFT, true),
         "key down code 65 char 65 at " + standard + " shift repeat"},
        {"ctrl and alt held", key(false, SDLK_s, KMOD_RCTRL | KMOD_LALT, false),
         "key up code 83 char 115 at " + standard + " ctrl alt"},
        {"left shift itself", key(true, SDLK_LSHIFT, KMOD_LSHIFT, false),
         "key down code 16 char 0 at " + left + " shift"},
        {"keypad digit", key(true, SDLK_KP_5, KMOD_NONE, false), "key down code 101 char 53 at " + keypad},
        {"key without a code", key(true, SDLK_APPLICATION, KMOD_NONE, false), "key down code 0 char 0 at " + standard},
        {"typed text", text("\xc3\xa9t\xc3\xa9"), "text \xc3\xa9t\xc3\xa9"},
        {"empty text", text(""), "nothing"},
        {"window resized", window(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), "size 800x600"},
        {"pointer leaves", window(SDL_WINDOWEVENT_LEAVE), "pointer left"},
        {"pointer enters", window(SDL_WINDOWEVENT_ENTER), "pointer entered"},
        {"window exposed", window(SDL_WINDOWEVENT_EXPOSED), "nothing"},
        {"quit", ofType(SDL_QUIT), "nothing"},
        {"user event", ofType(SDL_USEREVENT), "nothing"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing row by its
    // name.
    for (const auto& c : cases) EXPECT_EQ(describe(SdlInput::translate(c.event)), c.input) << c.what;
}

TEST(SdlInput, KeyCodesAreTheDisplayLayersOwn)
{
    using platform::display::Keyboard;
    struct Case {
        SDL_Keycode sym;
        unsigned code;
    };
    // The sums check that letters, digits and function keys are mapped as runs: F5 is four past
    // F1, z is 25 past A. SDLK_RETURN2 shares the code of the ordinary Enter key.
    const Case cases[] = {{SDLK_LEFT, Keyboard::LEFT},   {SDLK_ESCAPE, Keyboard::ESCAPE},
                          {SDLK_F5, Keyboard::F1 + 4},   {SDLK_KP_0, Keyboard::NUMPAD_0},
                          {SDLK_QUOTE, Keyboard::QUOTE}, {SDLK_RETURN2, Keyboard::ENTER},
                          {SDLK_z, Keyboard::A + 25},    {SDLK_7, Keyboard::NUMBER_0 + 7}};
    for (const auto& c : cases) EXPECT_EQ(SdlInput::keyCode(c.sym), c.code) << SDL_GetKeyName(c.sym);
}
