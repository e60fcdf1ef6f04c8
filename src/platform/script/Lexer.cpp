// quarvel: compiled alone (file-scope helpers named like those of other files in this folder)
#include "platform/script/Lexer.h"

#include "platform/runtime/Error.h"

#include <array>
#include <charconv>
#include <cmath>

namespace platform::script {

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Only ASCII letters and the underscore count, so a name with an accented letter stops at that
// byte, which next() then rejects.
bool isIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isIdentPart(char c)
{
    return isIdentStart(c) || isDigit(c);
}

// Gives -1 for anything that is no hex digit, so callers test the sign to find the end of the
// digits before they use the value.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Longest first, so ">>>=" wins over ">>>" and ">>".
constexpr std::array<std::string_view, 37> PUNCTUATION = {
    ">>>=", "<<=", ">>=", ">>>", "==", "!=", "<=", ">=", "&&", "||", "<<", ">>", "+=",
    "-=",   "*=",  "/=",  "%=",  "&=", "|=", "^=", "+",  "-",  "*",  "/",  "%",  "<",
    ">",    "=",   "!",   "~",   "&",  "|",  "^",  "?",  ":",  ";",  ",",
};
// None of these begins an entry of PUNCTUATION, so next() can take them one at a time before it
// tries the longer operators.
constexpr std::string_view SINGLE = "(){}[].";

// Writes a code point as UTF-8, with six bits in each byte after the first. For 0xE9 the second
// branch gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
void appendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}
} // namespace

// The End token stays in the list, so the result is never empty: blank text gives End alone. The
// parser uses it as its stop mark.
std::vector<Token> Lexer::tokenize(std::string_view text)
{
    Lexer lexer(text);
    std::vector<Token> tokens;
    for (;;) {
        tokens.push_back(lexer.next());
        if (tokens.back().kind == Token::Kind::End) return tokens;
    }
}

// Positions are byte offsets from 0 while messages count from 1, so an error at offset 0 reads "at
// character 1".
void Lexer::fail(const std::string& what, size_t position) const
{
    throw runtime::Error(what + " at character " + std::to_string(position + 1));
}

Token Lexer::next()
{
    // Blanks and comments.
    for (;;) {
        while (_pos < _text.size() &&
               (_text[_pos] == ' ' || _text[_pos] == '\t' || _text[_pos] == '\n' || _text[_pos] == '\r'))
            ++_pos;
        // substr() clips at the end of the text and accepts a _pos equal to the size, so the two
        // comment tests need no bounds check.
        if (_text.substr(_pos, 2) == "//") {
            while (_pos < _text.size() && _text[_pos] != '\n') ++_pos;
            continue;
        }
        if (_text.substr(_pos, 2) == "/*") {
            // The search starts behind the opening mark, so its star cannot also serve the closing
            // one. Comments do not nest: the first closing mark ends them.
            size_t end = _text.find("*/", _pos + 2);
            if (end == std::string_view::npos) fail("Unclosed comment", _pos);
            _pos = end + 2;
            continue;
        }
        break;
    }

    Token token;
    // Taken after blanks and comments, so errors point at the token itself. At the end of the text
    // the token goes back with its initial kind, which has to be End or tokenize() would not stop.
    token.position = static_cast<int>(_pos);
    if (_pos >= _text.size()) return token;

    char c = _text[_pos];
    // Numbers come before the punctuation tests so that ".5" is one number, while the dot of "a.b"
    // is left for SINGLE.
    if (isDigit(c) || (c == '.' && _pos + 1 < _text.size() && isDigit(_text[_pos + 1]))) return number();
    if (c == '"' || c == '\'') return string(c);
    if (isIdentStart(c)) {
        size_t start = _pos;
        while (_pos < _text.size() && isIdentPart(_text[_pos])) ++_pos;
        // Words such as "if" or "null" get no kind of their own here; the parser tells them apart
        // by their text.
        token.kind = Token::Kind::Identifier;
        token.text = std::string(_text.substr(start, _pos - start));
        return token;
    }
    if (SINGLE.find(c) != std::string_view::npos) {
        token.kind = Token::Kind::Punct;
        token.text = std::string(1, c);
        ++_pos;
        return token;
    }
    for (auto punct : PUNCTUATION) {
        if (_text.substr(_pos, punct.size()) == punct) {
            token.kind = Token::Kind::Punct;
            token.text = std::string(punct);
            _pos += punct.size();
            return token;
        }
    }
    // Control and non-ASCII bytes are reported by number, since a single byte of a UTF-8 sequence
    // is not readable text. Where char is signed, 0xC3 would be negative without the cast; with it
    // the message says 195.
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
        fail("Unexpected character code " + std::to_string(static_cast<unsigned char>(c)), _pos);
    fail(std::string("Unexpected character '") + c + "'", _pos);
}

// Expects _pos on a digit, or on a dot with a digit after it. For decimal literals the extent is
// found first and the value worked out afterwards.
Token Lexer::number()
{
    Token token;
    size_t start = _pos;
    token.position = static_cast<int>(start);

    if (_text[_pos] == '0' && _pos + 1 < _text.size() && (_text[_pos + 1] == 'x' || _text[_pos + 1] == 'X')) {
        _pos += 2;
        uint64_t value = 0;
        size_t digits = 0;
        while (_pos < _text.size() && hexValue(_text[_pos]) >= 0) {
            value = value * 16 + static_cast<uint64_t>(hexValue(_text[_pos++]));
            // Leading zeros count as digits too, so 0x000000001 fails.
            if (++digits > 8) fail("Hexadecimal number too large", start);
        }
        if (digits == 0) fail("Missing hexadecimal digits", start);
        // Without this, "0x1G" would split into the number 1 and the name G.
        if (_pos < _text.size() && isIdentPart(_text[_pos])) fail("Invalid number", start);
        // Eight hex digits are the 32 bits of an Int: 0xFFFFFFFF is -1.
        token.kind = Token::Kind::Int;
        token.intValue = static_cast<int32_t>(static_cast<uint32_t>(value));
        return token;
    }

    bool isFloat = false;
    while (_pos < _text.size() && isDigit(_text[_pos])) ++_pos;
    // "1.5" and "1." are floats, but "1..": not a formula of ours; a dot followed by a letter is field access.
    if (_pos < _text.size() && _text[_pos] == '.' &&
        !(_pos + 1 < _text.size() && (isIdentStart(_text[_pos + 1]) || _text[_pos + 1] == '.'))) {
        isFloat = true;
        ++_pos;
        while (_pos < _text.size() && isDigit(_text[_pos])) ++_pos;
    }
    if (_pos < _text.size() && (_text[_pos] == 'e' || _text[_pos] == 'E')) {
        // A separate cursor looks past the sign, so "1e" and "1e+" are errors. An exponent makes a
        // Float even without a dot, as in "1e3".
        size_t e = _pos + 1;
        if (e < _text.size() && (_text[e] == '+' || _text[e] == '-')) ++e;
        if (e >= _text.size() || !isDigit(_text[e])) fail("Invalid number", start);
        while (e < _text.size() && isDigit(_text[e])) ++e;
        _pos = e;
        isFloat = true;
    }
    if (_pos < _text.size() && isIdentPart(_text[_pos])) fail("Invalid number", start);

    std::string_view literal = _text.substr(start, _pos - start);
    if (!isFloat) {
        // Decimal integers fold to Int up to 2^31 (the parser negates 2^31 to the smallest Int); larger ones
        // become Float rather than silently wrapping.
        uint64_t value = 0;
        bool big = false;
        for (char d : literal) {
            value = value * 10 + static_cast<uint64_t>(d - '0');
            // Stopping at the first value beyond 2^31 also keeps the multiplication from
            // overflowing, however many digits follow. 2147483648 stays Int, 2147483649 goes on to
            // the Float conversion below.
            if (value > 2147483648ull) {
                big = true;
                break;
            }
        }
        if (!big) {
            token.kind = Token::Kind::Int;
            token.intValue = static_cast<int64_t>(value);
            return token;
        }
    }
    token.kind = Token::Kind::Float;
    // from_chars() takes a range, which suits a view without a terminator, and it ignores the
    // locale's decimal sign.
    auto result = std::from_chars(literal.data(), literal.data() + literal.size(), token.floatValue);
    // from_chars() stores no value in this case, so the sign of the exponent picks one: 1e-999
    // becomes 0 and 1e999 infinity.
    if (result.ec == std::errc::result_out_of_range) {
        size_t e = literal.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < literal.size() && literal[e + 1] == '-';
        token.floatValue = tiny ? 0.0 : HUGE_VAL;
    } else if (result.ec != std::errc()) {
        fail("Invalid number", start);
    }
    return token;
}

// Starts on the opening quote and ends only at the same kind of quote, so "it's" needs no escape.
// Line breaks inside are kept as they are.
Token Lexer::string(char quote)
{
    Token token;
    token.kind = Token::Kind::String;
    token.position = static_cast<int>(_pos);
    size_t start = _pos++;
    for (;;) {
        if (_pos >= _text.size()) fail("Unterminated string", start);
        char c = _text[_pos++];
        if (c == quote) return token;
        if (c != '\\') {
            token.text.push_back(c);
            continue;
        }
        if (_pos >= _text.size()) fail("Unterminated string", start);
        char e = _text[_pos++];
        switch (e) {
        case 'n':
            token.text.push_back('\n');
            break;
        case 't':
            token.text.push_back('\t');
            break;
        case 'r':
            token.text.push_back('\r');
            break;
        case '0':
            // A real zero byte goes into the text; std::string keeps its own length, so what
            // follows is not cut off.
            token.text.push_back('\0');
            break;
        case '\\':
        case '\'':
        case '"':
        case '/':
            token.text.push_back(e);
            break;
        case 'x':
        case 'u': {
            size_t count = e == 'x' ? 2 : 4;
            uint32_t code = 0;
            for (size_t i = 0; i < count; ++i) {
                // Steps back over the digits read, the letter and the backslash: with the
                // backslash at offset 5 and one digit read, _pos is 8, and 8 - 2 - 1 is 5.
                if (_pos >= _text.size() || hexValue(_text[_pos]) < 0) fail("Invalid escape sequence", _pos - 2 - i);
                code = code * 16 + static_cast<uint32_t>(hexValue(_text[_pos++]));
            }
            appendUtf8(token.text, code);
            break;
        }
        default:
            fail(std::string("Invalid escape sequence '\\") + e + "'", _pos - 2);
        }
    }
}

} // namespace platform::script
