/*
 * Converts between simple HTML and styled text: an array of characters beside an array with one
 * format for each. Parsing walks the bytes once, keeping a current format and a stack of the
 * formats to return to as tags close. Writing goes the other way, gathering neighbours of equal
 * format into runs and wrapping each run in its tags. Reserved characters are decoded on the way
 * in and escaped on the way out, so a literal "<" survives the round trip.
 */
#include "platform/text/HtmlText.h"

#include "platform/text/Utf8.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace platform::text {

namespace {

// Works byte by byte and keeps the length, so positions in the result are positions in the
// original, which attribute() relies on.
std::string lower(std::string s)
{
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Attribute value of `name` inside a tag body like `font color="#ff0000" size='12'`.
std::optional<std::string> attribute(const std::string& body, const std::string& name)
{
    // The search runs on the lower-cased copy, so `name` must be lower case; the value is cut from
    // `body` and keeps its case.
    std::string lb = lower(body);
    size_t pos = 0;
    while ((pos = lb.find(name, pos)) != std::string::npos) {
        bool startOk = pos == 0 || std::isspace(static_cast<unsigned char>(lb[pos - 1]));
        size_t p = pos + name.size();
        while (p < lb.size() && std::isspace(static_cast<unsigned char>(lb[p]))) ++p;
        // The name must follow a space or start the body and lead to "=", so "size" is not found
        // inside "fontsize=3".
        if (!startOk || p >= lb.size() || lb[p] != '=') {
            pos += name.size();
            continue;
        }
        ++p;
        while (p < lb.size() && std::isspace(static_cast<unsigned char>(lb[p]))) ++p;
        if (p >= lb.size()) return std::string();
        char quote = body[p];
        if (quote == '"' || quote == '\'') {
            size_t end = body.find(quote, p + 1);
            if (end == std::string::npos) end = body.size();
            return body.substr(p + 1, end - p - 1);
        }
        size_t end = p;
        while (end < body.size() && !std::isspace(static_cast<unsigned char>(body[end]))) ++end;
        return body.substr(p, end - p);
    }
    return std::nullopt;
}

std::optional<uint32_t> parseColor(const std::string& v)
{
    std::string s = v;
    if (!s.empty() && s[0] == '#')
        s = s.substr(1);
    else if (s.size() > 2 && (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0))
        s = s.substr(2);
    // Six hex digits at most keep the result within 0xRRGGBB: "#FF8000" gives 0xFF8000, and "red"
    // is refused below for its "r".
    if (s.empty() || s.size() > 6) return std::nullopt;
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    return uint32_t(std::strtoul(s.c_str(), nullptr, 16));
}

// Decodes an entity starting at html[i] == '&'; returns the characters used (0 when it is no entity).
size_t decodeEntity(const std::string& html, size_t i, char32_t& out)
{
    size_t semi = html.find(';', i);
    // The limit keeps a plain "&" from pairing with a semicolon far along the text; names up to
    // nine characters fit.
    if (semi == std::string::npos || semi - i > 10) return 0;
    std::string name = html.substr(i + 1, semi - i - 1);
    if (name == "amp")
        out = U'&';
    else if (name == "lt")
        out = U'<';
    else if (name == "gt")
        out = U'>';
    else if (name == "quot")
        out = U'"';
    else if (name == "apos")
        out = U'\'';
    else if (name == "nbsp")
        out = 0xA0;
    else if (name.size() > 1 && name[0] == '#') {
        bool hex = name[1] == 'x' || name[1] == 'X';
        std::string digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return 0;
        for (char c : digits) {
            if (hex ? !std::isxdigit(static_cast<unsigned char>(c)) : !std::isdigit(static_cast<unsigned char>(c)))
                return 0;
        }
        unsigned long v = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
        // Zero, surrogates and values past Unicode's last code point become the replacement
        // character instead of an invalid one.
        if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) v = 0xFFFD;
        out = char32_t(v);
    } else {
        return 0;
    }
    // Counts both the "&" and the ";": "&#x41;" gives "A" and returns 6.
    return semi - i + 1;
}

// Attribute values carry entities too.
std::string decodeEntities(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size();) {
        char32_t c = 0;
        if (s[i] == '&') {
            if (size_t used = decodeEntity(s, i, c)) {
                out += Utf8::encode(c);
                i += used;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

std::string escape(char32_t c)
{
    switch (c) {
    case U'&':
        return "&amp;";
    case U'<':
        return "&lt;";
    case U'>':
        return "&gt;";
    case U'"':
        return "&quot;";
    default:
        return Utf8::encode(c);
    }
}

std::string escapeText(const std::string& s)
{
    std::string out;
    for (char32_t c : Utf8::decode(s)) out += escape(c);
    return out;
}

std::string colorText(uint32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", c & 0xFFFFFF);
    return buf;
}

std::string numberText(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

} // namespace

HtmlText::Parsed HtmlText::parse(const std::string& html, const TextFormat& base)
{
    Parsed out;
    std::vector<std::pair<std::string, TextFormat>> stack; // open tag name and the format before it
    TextFormat current = base;
    // The only place that appends, so chars and formats stay the same length.
    auto emit = [&](char32_t c) {
        out.chars.push_back(c);
        out.formats.push_back(current);
    };
    for (size_t i = 0; i < html.size();) {
        char ch = html[i];
        if (ch == '<') {
            size_t close = html.find('>', i);
            char after = i + 1 < html.size() ? html[i + 1] : ' ';
            // "a < b" and "<3" are text: a tag needs a letter or "/" right after the "<" and a ">"
            // somewhere later.
            bool tagStart = std::isalpha(static_cast<unsigned char>(after)) || after == '/';
            if (close == std::string::npos || !tagStart) {
                // A lone "<" is text.
                emit(U'<');
                ++i;
                continue;
            }
            std::string body = html.substr(i + 1, close - i - 1);
            i = close + 1;
            bool closing = !body.empty() && body[0] == '/';
            if (closing) body = body.substr(1);
            bool selfClosing = !body.empty() && body.back() == '/';
            if (selfClosing) body.pop_back();
            size_t nameEnd = 0;
            while (nameEnd < body.size() && !std::isspace(static_cast<unsigned char>(body[nameEnd]))) ++nameEnd;
            std::string name = lower(body.substr(0, nameEnd));
            if (closing) {
                // Close the innermost matching tag and everything opened inside it.
                for (size_t k = stack.size(); k-- > 0;) {
                    if (stack[k].first != name) continue;
                    // For "<b><i>x</b>y", closing b restores the format saved before b, so y is
                    // neither bold nor italic, and the open i is forgotten.
                    current = stack[k].second;
                    stack.resize(k);
                    break;
                }
                // The break comes after the format is restored, so it carries the format around
                // the paragraph; text that is empty or already ends in a break gets none.
                if (name == "p" && !out.chars.empty() && out.chars.back() != U'\n') emit(U'\n');
                continue;
            }
            if (name == "br") {
                emit(U'\n');
                continue;
            }
            // Changes are made on a copy: `current` must still hold the outer format when it is
            // pushed below.
            TextFormat next = current;
            if (name == "b")
                next.bold = true;
            else if (name == "i")
                next.italic = true;
            else if (name == "u")
                next.underline = true;
            else if (name == "font") {
                if (auto c = attribute(body, "color")) {
                    if (auto v = parseColor(*c)) next.color = *v;
                }
                if (auto s = attribute(body, "size")) {
                    char* end = nullptr;
                    double v = std::strtod(s->c_str(), &end);
                    // strtod() stops at the first character it cannot use, so "12px" gives 12;
                    // text without a leading number leaves the size as it was.
                    if (end != s->c_str() && v > 0 && v < 10000) next.size = v;
                }
                if (auto f = attribute(body, "face"); f && !f->empty()) next.font = decodeEntities(*f);
            } else if (name == "p") {
                if (auto a = attribute(body, "align")) {
                    std::string al = lower(*a);
                    if (al == "left" || al == "center" || al == "right" || al == "justify") out.align = al;
                }
            } else {
                continue; // unknown tag: ignored, text kept
            }
            // A self-closed tag such as "<b/>" encloses nothing, so it must not be pushed: no
            // closing tag would take it off.
            if (!selfClosing) {
                stack.emplace_back(name, current);
                current = next;
            }
            continue;
        }
        if (ch == '&') {
            char32_t c = 0;
            if (size_t used = decodeEntity(html, i, c)) {
                emit(c);
                i += used;
                continue;
            }
        }
        // Plain text: one UTF-8 character.
        size_t start = i;
        // Bytes of the form 10xxxxxx continue a character, so "é" (C3 A9) is taken whole before
        // decoding.
        ++i;
        while (i < html.size() && (static_cast<unsigned char>(html[i]) & 0xC0) == 0x80) ++i;
        std::u32string decoded = Utf8::decode(std::string_view(html).substr(start, i - start));
        for (char32_t c : decoded) emit(c == U'\r' ? U'\n' : c);
    }
    // A trailing paragraph break from </p> is not part of the text.
    if (!out.chars.empty() && out.chars.back() == U'\n' && html.size() >= 4 &&
        lower(html.substr(html.size() - 4)) == "</p>") {
        out.chars.pop_back();
        out.formats.pop_back();
    }
    return out;
}

std::string HtmlText::format(const std::u32string& chars, const std::vector<TextFormat>& formats,
                             const TextFormat& base)
{
    std::string out;
    size_t i = 0;
    while (i < chars.size()) {
        // Positions past the end of `formats` use the base, so a short or empty array is accepted.
        const TextFormat& f = i < formats.size() ? formats[i] : base;
        size_t j = i;
        while (j < chars.size() && (j < formats.size() ? formats[j] : base) == f && chars[j] != U'\n') ++j;
        // No progress means a line break, as the first character's format equals itself: "a\nb"
        // gives "a<br>b".
        if (j == i) {
            out += "<br>";
            ++i;
            continue;
        }
        std::string open, close;
        std::string fontAttrs;
        // Only a font, size or colour that is set and differs from the base is written; the reader
        // takes the rest from its own base.
        if (f.font != base.font && f.font) fontAttrs += " face=\"" + escapeText(*f.font) + "\"";
        if (f.size != base.size && f.size) fontAttrs += " size=\"" + numberText(*f.size) + "\"";
        if (f.color != base.color && f.color) fontAttrs += " color=\"" + colorText(*f.color) + "\"";
        if (!fontAttrs.empty()) {
            open += "<font" + fontAttrs + ">";
            // Closing tags are put in front of earlier ones to mirror the opening order: bold
            // italic gives "<b><i>x</i></b>".
            close = "</font>" + close;
        }
        if (f.bold.value_or(false)) {
            open += "<b>";
            close = "</b>" + close;
        }
        if (f.italic.value_or(false)) {
            open += "<i>";
            close = "</i>" + close;
        }
        if (f.underline.value_or(false)) {
            open += "<u>";
            close = "</u>" + close;
        }
        out += open;
        for (size_t k = i; k < j; ++k) out += escape(chars[k]);
        out += close;
        i = j;
    }
    return out;
}

} // namespace platform::text
