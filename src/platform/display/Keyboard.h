/*
 * Names the numbers that identify keys, not characters: a letter has one code whatever its case,
 * and Shift, Control and Alternate have one each for both sides. No constant is 0, which leaves
 * that value free to mean an unknown key.
 */
#pragma once
// Key codes of the display layer (browser-style numbers). The application translates its window system's keys
// into them (platform::app::SdlInput).

namespace platform::display {

class Keyboard {
public:
    static constexpr unsigned BACKSPACE = 8;
    static constexpr unsigned TAB = 9;
    static constexpr unsigned ENTER = 13;
    static constexpr unsigned SHIFT = 16;
    static constexpr unsigned CONTROL = 17;
    static constexpr unsigned ALTERNATE = 18;
    static constexpr unsigned PAUSE = 19;
    static constexpr unsigned CAPS_LOCK = 20;
    static constexpr unsigned ESCAPE = 27;
    static constexpr unsigned SPACE = 32;
    static constexpr unsigned PAGE_UP = 33;
    static constexpr unsigned PAGE_DOWN = 34;
    static constexpr unsigned END = 35;
    static constexpr unsigned HOME = 36;
    // Codes can equal the ASCII value of an unrelated character: 37 is also '%', so a key code
    // must not be read as text.
    static constexpr unsigned LEFT = 37;
    static constexpr unsigned UP = 38;
    static constexpr unsigned RIGHT = 39;
    static constexpr unsigned DOWN = 40;
    static constexpr unsigned INSERT = 45;
    static constexpr unsigned DELETE = 46;
    // Digits and letters do match ASCII, with letters as capitals: the 7 key is 48 + 7 = 55.
    static constexpr unsigned NUMBER_0 = 48; // .. 57
    static constexpr unsigned A = 65; // .. Z = 90
    static constexpr unsigned NUMPAD_0 = 96; // .. 105
    static constexpr unsigned NUMPAD_MULTIPLY = 106;
    static constexpr unsigned NUMPAD_ADD = 107;
    static constexpr unsigned NUMPAD_SUBTRACT = 109;
    static constexpr unsigned NUMPAD_DECIMAL = 110;
    static constexpr unsigned NUMPAD_DIVIDE = 111;
    static constexpr unsigned F1 = 112; // .. F12 = 123
    static constexpr unsigned NUM_LOCK = 144;
    static constexpr unsigned SCROLL_LOCK = 145;
    // Punctuation keys do not follow ASCII: the semicolon key is 186, while the character ';' is
    // 59.
    static constexpr unsigned SEMICOLON = 186;
    static constexpr unsigned EQUAL = 187;
    static constexpr unsigned COMMA = 188;
    static constexpr unsigned MINUS = 189;
    static constexpr unsigned PERIOD = 190;
    static constexpr unsigned SLASH = 191;
    static constexpr unsigned BACKQUOTE = 192;
    static constexpr unsigned LEFTBRACKET = 219;
    static constexpr unsigned BACKSLASH = 220;
    static constexpr unsigned RIGHTBRACKET = 221;
    static constexpr unsigned QUOTE = 222;
};

} // namespace platform::display
