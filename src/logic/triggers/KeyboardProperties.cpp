/*
 * Turns a key code into the text shown for it, in two steps: a fixed table is asked first, and a
 * code the table does not know is treated as a Unicode code point and encoded as UTF-8. Both steps
 * are pure functions with no shared state.
 */
#include "logic/triggers/KeyboardProperties.h"

namespace logic::triggers {

namespace {

// Null means "no fixed name" and sends the caller on to utf8, while an empty string is a real
// answer that ends the search.
const char* keyName(int code)
{
    switch (code) {
    // Without this case code 0 would reach utf8 and come back as a string holding one NUL
    // character.
    case 0:
        return "";
    case 8:
        return "Backspace";
    case 9:
        return "Tab";
    case 13:
        return "Enter";
    case 16:
        return "Shift";
    case 17:
        return "Control";
    case 19:
        return "Pause/Break";
    case 20:
        return "CapsLock";
    case 27:
        return "Esc";
    case 32:
        return "Spacebar";
    case 33:
        return "PageUp";
    case 34:
        return "PageDown";
    case 35:
        return "End";
    case 36:
        return "Home";
    case 37:
        return "Left";
    case 38:
        return "Up";
    case 39:
        return "Right";
    case 40:
        return "Down";
    case 45:
        return "Insert";
    case 46:
        return "Delete";
    case 144:
        return "NumLock";
    case 145:
        return "ScrLk";
    // From here on the code points differ from the key's character: 186 passed to utf8 would show
    // an ordinal sign, not a semicolon.
    case 186:
        return ";";
    case 187:
        return "=";
    case 188:
        return ",";
    case 189:
        return "-";
    case 190:
        return ".";
    case 191:
        return "/";
    case 192:
        return "`";
    case 219:
        return "[";
    case 220:
        return "\\";
    case 221:
        return "]";
    case 222:
        return "\"";
    default:
        return nullptr;
    }
}

std::string utf8(int cp)
{
    // Surrogates and values outside Unicode have no valid UTF-8 form.
    if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return "";
    std::string out;
    auto u = static_cast<unsigned>(cp);
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        // For 233 (0xE9) the top bits give 0xC3 and the low six bits 0xA9.
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

} // namespace

std::string KeyboardProperties::codeToString(int code)
{
    if (const char* named = keyName(code)) return named;
    return utf8(code);
}

} // namespace logic::triggers
