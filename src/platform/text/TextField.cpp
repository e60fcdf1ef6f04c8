/*
 * Keeps formatted text, lays it out in lines, lets the program and the user edit it, and paints it
 * into a bitmap for the renderer. Characters are code points in _chars, and _charFormats gives
 * each one an index into the shared list _formats, so both sequences must stay equally long. Code
 * that alters text or formats calls changed() afterwards, which marks the layout and the bitmap
 * stale. They are rebuilt on demand, layout first, because scrolling, hit tests and painting read
 * its lines. Input events move _caret and _anchor, the two ends of the selection.
 */
#include "platform/text/TextField.h"

#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/events/FocusEvent.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/events/TextEvent.h"
#include "platform/text/Clipboard.h"
#include "platform/text/HtmlText.h"
#include "platform/text/Utf8.h"
#include "platform/tween/TweenProperties.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace platform::text {

namespace {

// Values compared with the event's keyCode(). The letter keys carry the codes of their capitals,
// so 65 is 'A' whether or not shift is held.
enum Key : unsigned {
    BACKSPACE = 8,
    ENTER = 13,
    END = 35,
    HOME = 36,
    LEFT = 37,
    UP = 38,
    RIGHT = 39,
    DOWN = 40,
    DELETE_KEY = 46,
    KEY_A = 65,
    KEY_C = 67,
    KEY_V = 86,
    KEY_X = 88,
};

// Makes every line break a single '\n', so that a break always counts as one character for the
// caret and the limits: "a\r\nb\rc" becomes "a\nb\nc".
std::u32string normaliseBreaks(const std::u32string& in)
{
    std::u32string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == U'\r') {
            out.push_back(U'\n');
            // Skips the second half of a "\r\n" pair, which would otherwise become an extra empty
            // line.
            if (i + 1 < in.size() && in[i + 1] == U'\n') ++i;
        } else {
            out.push_back(in[i]);
        }
    }
    return out;
}

// Keeps every listener of the program ahead of the field's own editing.
constexpr int LAST = INT_MIN;

// Largest raster side (pixels): a frame or text beyond it is cut, never allocated whole.
constexpr int MAX_RASTER = 4096;

} // namespace

std::shared_ptr<TextField> TextField::create()
{
    // The tween properties belong to the class, not to one field, so the first field created
    // defines them for the rest.
    static bool tweenable = false;
    if (!tweenable) {
        // A field's width and height are its frame, not a scale of its content.
        tweenable = true;
        tween::TweenProperties::define<TextField>(
            "width", [](TextField& f) { return f.width(); }, [](TextField& f, double v) { f.setWidth(v); });
        tween::TweenProperties::define<TextField>(
            "height", [](TextField& f) { return f.height(); }, [](TextField& f, double v) { f.setHeight(v); });
    }
    std::shared_ptr<TextField> field(new TextField());
    // Runs only once a shared_ptr owns the field, since weak_from_this gives nothing usable inside
    // a constructor.
    field->init();
    return field;
}

TextField::TextField() = default;

TextField::~TextField()
{
    // The drag listeners on the stage capture a raw pointer to this field, so they must go before
    // it does.
    stopDragSelection();
}

void TextField::init()
{
    // With the lowest priority, a listener of the program sees each event first, and can for
    // instance prevent the default of a text input before onTextInput checks for it.
    addEventListener(events::KeyboardEvent::KEY_DOWN, events::Listener::method(this, &TextField::onKeyDown), false,
                     LAST);
    addEventListener(events::TextEvent::TEXT_INPUT, events::Listener::method(this, &TextField::onTextInput), false,
                     LAST);
    addEventListener(events::MouseEvent::MOUSE_DOWN, events::Listener::method(this, &TextField::onMouseDown), false,
                     LAST);
    addEventListener(events::FocusEvent::FOCUS_IN, events::Listener::method(this, &TextField::onFocusChange), false,
                     LAST);
    addEventListener(events::FocusEvent::FOCUS_OUT, events::Listener::method(this, &TextField::onFocusChange), false,
                     LAST);
}

// ---- text and formats ----

TextFormat TextField::completeDefault() const
{
    // Starts from the full set of defaults and lays the field's own settings over it, so the
    // result can be stored as a character's format without gaps.
    TextFormat f = TextFormat::defaults();
    f.merge(_defaultFormat);
    return f;
}

// Stores each distinct format once and returns its place. Entries are never reordered or removed
// singly, so indices held in _charFormats stay valid until setText or setHtmlText clears both
// lists. Equal formats share an index, which lets ensureLayout find runs by comparing integers.
int TextField::formatIndex(const TextFormat& complete)
{
    for (size_t i = 0; i < _formats.size(); ++i) {
        if (_formats[i] == complete) return int(i);
    }
    _formats.push_back(complete);
    return int(_formats.size() - 1);
}

// Swaps the characters in [begin, end) for new ones that all carry one format, and leaves a
// collapsed caret after them. Out-of-range positions are clamped, and an end before begin is
// treated as begin. Replacing [1, 3) of "abcd" with "X" gives "aXd" and caret 2. It marks nothing
// stale, so the caller must call changed().
void TextField::replaceRange(size_t begin, size_t end, const std::u32string& text, const TextFormat& format)
{
    begin = std::min(begin, _chars.size());
    end = std::clamp(end, begin, _chars.size());
    int fi = formatIndex(format);
    _chars.replace(begin, end - begin, text);
    // Erases and inserts the same counts as in _chars, which keeps one format index per character.
    _charFormats.erase(_charFormats.begin() + long(begin), _charFormats.begin() + long(end));
    _charFormats.insert(_charFormats.begin() + long(begin), text.size(), fi);
    _caret = _anchor = begin + text.size();
}

std::string TextField::text() const
{
    return Utf8::encode(_chars);
}

void TextField::setText(const std::string& text)
{
    std::u32string chars = normaliseBreaks(Utf8::decode(text));
    // Setting the same plain text again costs no layout and leaves the caret and selection alone.
    // The single format must equal the current default, otherwise the text still has to be rebuilt
    // in the new one.
    if (chars == _chars && _formats.size() == 1 && _formats[0] == completeDefault()) return;
    _chars.clear();
    _charFormats.clear();
    _formats.clear();
    _paragraphAlign.reset();
    // Even an empty string registers the default format here, so a repeated setText("") can take
    // the early return above.
    replaceRange(0, 0, chars, completeDefault());
    changed();
}

std::string TextField::htmlText() const
{
    std::vector<TextFormat> formats;
    formats.reserve(_chars.size());
    // Expands the indices to one full format per character, the form HtmlText::format takes. Tags
    // then express only what differs from the current default.
    for (int fi : _charFormats) formats.push_back(_formats[size_t(fi)]);
    return HtmlText::format(_chars, formats, completeDefault());
}

void TextField::setHtmlText(const std::string& html)
{
    // The default format is the base, so text outside any tag looks like text given to setText.
    HtmlText::Parsed parsed = HtmlText::parse(html, completeDefault());
    _chars = parsed.chars;
    _formats.clear();
    _charFormats.clear();
    // The list was just cleared, so it ends up holding only formats that occur in the new text.
    for (const auto& f : parsed.formats) _charFormats.push_back(formatIndex(f));
    _paragraphAlign = parsed.align;
    _caret = _anchor = _chars.size();
    changed();
}

void TextField::setDefaultTextFormat(const TextFormat& format)
{
    // Characters already present keep their formats; the new default applies to text set or
    // inserted later.
    _defaultFormat.merge(format);
    if (_chars.empty()) changed(); // the empty line's height follows the default format
}

// Merges the format into the characters from beginIndex up to but not including endIndex. A
// negative begin means the start and a negative end means the end of the text, so (2, 5) touches
// characters 2, 3 and 4, and (-1, -1) touches all. An empty range changes nothing.
void TextField::setTextFormat(const TextFormat& format, int beginIndex, int endIndex)
{
    size_t begin = beginIndex < 0 ? 0 : size_t(beginIndex);
    size_t end = endIndex < 0 ? _chars.size() : std::min(size_t(endIndex), _chars.size());
    if (begin >= end) return;
    for (size_t i = begin; i < end; ++i) {
        // Works on a copy, because other characters may share the stored entry and formatIndex may
        // make the list reallocate.
        TextFormat f = _formats[size_t(_charFormats[i])];
        f.merge(format);
        _charFormats[i] = formatIndex(f);
    }
    changed();
}

TextFormat TextField::getTextFormat(int index) const
{
    if (_chars.empty()) return completeDefault();
    // An index past the end gives the last character's format and a negative one the first's;
    // empty text has already returned the default.
    size_t i = index < 0 ? 0 : std::min(size_t(index), _chars.size() - 1);
    return _formats[size_t(_charFormats[i])];
}

uint32_t TextField::textColor() const
{
    return getTextFormat().color.value_or(0);
}

void TextField::setTextColor(uint32_t rgb)
{
    TextFormat f;
    f.color = rgb & 0xFFFFFF;
    // The colour goes into the default as well as the existing characters, so text typed later
    // matches.
    _defaultFormat.merge(f);
    if (_chars.empty()) return changed();
    setTextFormat(f);
}

std::optional<std::string> TextField::restrict() const
{
    if (!_restrict) return std::nullopt;
    return _restrict->pattern();
}

void TextField::setRestrict(const std::optional<std::string>& pattern)
{
    if (pattern)
        _restrict.emplace(*pattern);
    else
        _restrict.reset();
}

// ---- frame and flags ----

double TextField::width() const
{
    return DisplayObject::width();
}

double TextField::height() const
{
    return DisplayObject::height();
}

// The frame side that shows `value` pixels along one axis: displayed = |scale| cos * side + |other scale| sin *
// other side (a rotated field keeps the other side's share). Null when no frame side can show it (a zero scale).
std::optional<double> TextField::frameFor(double value, double scale, double otherScale, double otherSide) const
{
    double rad = rotation() * std::numbers::pi / 180.0;
    double cs = std::abs(std::cos(rad)), sn = std::abs(std::sin(rad));
    // At a quarter turn this side adds nothing to the measured axis, and dividing by a cosine near
    // zero would give a huge frame.
    if (cs <= 1e-9) return std::nullopt;
    double factor = std::abs(scale) * cs;
    if (factor == 0) return std::nullopt;
    // Unrotated at scale 2, a value of 200 needs a side of 100. If the other side's share alone
    // exceeds the value, the result stops at 0.
    return std::max(0.0, (value - std::abs(otherScale) * sn * otherSide) / factor);
}

void TextField::setWidth(double value)
{
    if (!std::isfinite(value)) return;
    // The requested value is a displayed size, so it is turned back into an unscaled frame side
    // first.
    auto frame = frameFor(std::max(0.0, value), scaleX(), scaleY(), _frameHeight);
    if (!frame || *frame == _frameWidth) return;
    _frameWidth = *frame;
    // The width decides where lines wrap and align, so this needs a new layout, while a new height
    // only changes how many lines show.
    changed();
}

void TextField::setHeight(double value)
{
    if (!std::isfinite(value)) return;
    auto frame = frameFor(std::max(0.0, value), scaleY(), scaleX(), _frameWidth);
    if (!frame || *frame == _frameHeight) return;
    _frameHeight = *frame;
    changed(false);
}

// Builds setters that ignore an unchanged value. The relayout argument must be true for a member
// that affects the measured lines or the automatic frame, and false where repainting is enough.
#define QUARVEL_TEXT_SETTER(method, member, relayout)                                                                  \
    void TextField::method(decltype(member) value)                                                                     \
    {                                                                                                                  \
        if (value == member) return;                                                                                   \
        member = value;                                                                                                \
        changed(relayout);                                                                                             \
    }

QUARVEL_TEXT_SETTER(setAutoSize, _autoSize, true)
QUARVEL_TEXT_SETTER(setMultiline, _multiline, false)
QUARVEL_TEXT_SETTER(setWordWrap, _wordWrap, true)
QUARVEL_TEXT_SETTER(setBorder, _border, false)
QUARVEL_TEXT_SETTER(setBackground, _background, false)
QUARVEL_TEXT_SETTER(setDisplayAsPassword, _password, true)
#undef QUARVEL_TEXT_SETTER

void TextField::setBorderColor(uint32_t rgb)
{
    // Masked before the comparison, so 0xFF112233 counts as the same colour as 0x112233 and causes
    // no repaint.
    rgb &= 0xFFFFFF;
    if (rgb == _borderColor) return;
    _borderColor = rgb;
    changed(false);
}

void TextField::setBackgroundColor(uint32_t rgb)
{
    rgb &= 0xFFFFFF;
    if (rgb == _backgroundColor) return;
    _backgroundColor = rgb;
    changed(false);
}

void TextField::setType(TextFieldType value)
{
    if (value == _type) return;
    _type = value;
    // Only an INPUT field shows a caret, so the picture may change although the lines do not.
    changed(false);
}

void TextField::setSelectable(bool value)
{
    _selectable = value;
}

// ---- layout and metrics ----

void TextField::changed(bool relayout)
{
    if (relayout) _layoutDirty = true;
    _rasterDirty = true;
    // An automatic frame is updated at once, not on demand, so that width, height and position are
    // right as soon as the setter returns. The layout must come first, as applyAutoSize reads its
    // measurements.
    if (relayout && _autoSize != TextFieldAutoSize::NONE) {
        ensureLayout();
        applyAutoSize();
    }
    invalidate();
}

std::u32string TextField::displayChars() const
{
    // One star per character keeps every index into the layout equal to the index into _chars.
    if (_password) return std::u32string(_chars.size(), U'*');
    return _chars;
}

double TextField::availableWidth() const
{
    // Here the frame follows the text, so its old width must not limit the lines.
    if (_autoSize != TextFieldAutoSize::NONE && !_wordWrap) return 0;
    return std::max(0.0, _frameWidth - 2 * GUTTER);
}

// Rebuilds the lines if they are stale. Neighbours with the same format index are joined into
// half-open runs, so indices 0, 0, 1 give [0, 2) and [2, 3). Anything that reads _layout must call
// this first.
void TextField::ensureLayout() const
{
    if (!_layoutDirty) return;
    std::vector<TextLayout::Run> runs;
    for (size_t i = 0; i < _chars.size();) {
        size_t j = i;
        while (j < _chars.size() && _charFormats[j] == _charFormats[i]) ++j;
        runs.push_back({i, j, _formats[size_t(_charFormats[i])]});
        i = j;
    }
    // Empty text still gets one empty run, which gives the layout a format to size its line and
    // caret by.
    if (runs.empty()) runs.push_back({0, 0, completeDefault()});
    // Changes only the run's copy, so the stored character formats keep their own alignment.
    if (_paragraphAlign) runs.front().format.align = _paragraphAlign;
    _layout.layout(displayChars(), runs, availableWidth(), _wordWrap);
    _layoutDirty = false;
}

// Fits the frame to the text plus a gutter on each side; with word wrap the width stays and only
// the height follows. When the width grows from 100 to 140, CENTER moves x left by 20 and RIGHT by
// 40, which holds the middle or the right edge still.
void TextField::applyAutoSize()
{
    double w = _wordWrap ? _frameWidth : _layout.textWidth() + 2 * GUTTER;
    double h = _layout.textHeight() + 2 * GUTTER;
    double dw = w - _frameWidth;
    if (dw != 0) {
        if (_autoSize == TextFieldAutoSize::CENTER)
            setX(x() - dw / 2);
        else if (_autoSize == TextFieldAutoSize::RIGHT)
            setX(x() - dw);
    }
    _frameWidth = w;
    _frameHeight = h;
}

double TextField::textWidth() const
{
    ensureLayout();
    return _layout.textWidth();
}

double TextField::textHeight() const
{
    ensureLayout();
    return _layout.textHeight();
}

int TextField::numLines() const
{
    ensureLayout();
    return int(_layout.lines().size());
}

int TextField::maxScrollV() const
{
    ensureLayout();
    const auto& lines = _layout.lines();
    double room = _frameHeight - 2 * GUTTER;
    size_t first = lines.size();
    double used = 0;
    for (size_t i = lines.size(); i-- > 0;) {
        if (used + lines[i].height > room && first < lines.size()) break;
        used += lines[i].height;
        first = i;
    }
    return first >= lines.size() ? 1 : int(first) + 1;
}

int TextField::scrollV() const
{
    // Clamped on reading too, because the text or frame may have changed since the value was
    // stored.
    return std::clamp(_scrollV, 1, maxScrollV());
}

void TextField::setScrollV(int line)
{
    int v = std::clamp(line, 1, maxScrollV());
    if (v == _scrollV) return;
    _scrollV = v;
    changed(false);
}

size_t TextField::firstVisibleLine() const
{
    // Scroll positions count from 1, layout lines from 0.
    return size_t(scrollV() - 1);
}

int TextField::bottomScrollV() const
{
    ensureLayout();
    const auto& lines = _layout.lines();
    size_t first = firstVisibleLine();
    double room = _frameHeight - 2 * GUTTER;
    double used = 0;
    size_t last = first;
    for (size_t i = first; i < lines.size(); ++i) {
        if (used + lines[i].height > room && i > first) break;
        used += lines[i].height;
        last = i;
    }
    return int(last) + 1;
}

// ---- selection and editing ----

void TextField::setSelection(int beginIndex, int endIndex)
{
    size_t n = _chars.size();
    size_t b = std::min(size_t(std::max(0, beginIndex)), n);
    size_t e = std::min(size_t(std::max(0, endIndex)), n);
    // Reversed arguments are accepted, and the caret ends up at the higher index either way.
    if (e < b) std::swap(b, e);
    _anchor = b;
    _caret = e;
    _rasterDirty = true;
    invalidate();
}

// An edit by the program: unlike userInsert it applies neither the restriction nor the length
// limit, and it does not scroll to the caret.
void TextField::replaceSelectedText(const std::string& text)
{
    size_t b = size_t(selectionBeginIndex()), e = size_t(selectionEndIndex());
    replaceRange(b, e, normaliseBreaks(Utf8::decode(text)), completeDefault());
    changed();
}

// Filters what the user typed or pasted, cuts it to the length limit and puts it in place of the
// selection. Returns false if nothing is left, in which case the selected text stays; callers send
// the change event only on true.
bool TextField::userInsert(std::u32string text)
{
    text = normaliseBreaks(text);
    std::u32string kept;
    for (char32_t c : text) {
        if (c == U'\n') {
            // Breaks are governed by the multiline flag alone and skip the restriction below.
            if (_multiline) kept.push_back(c);
            continue;
        }
        if (c < 0x20 || c == 0x7F) continue;
        if (_restrict && !_restrict->allows(c)) continue;
        kept.push_back(c);
    }
    size_t b = size_t(selectionBeginIndex()), e = size_t(selectionEndIndex());
    if (_maxChars > 0) {
        // Selected characters are about to go, so they free their places: with a limit of 10, 8
        // characters and 3 selected, 5 remain and 5 more fit. Text already over the limit leaves
        // no room.
        size_t remaining = _chars.size() - (e - b);
        size_t room = remaining >= size_t(_maxChars) ? 0 : size_t(_maxChars) - remaining;
        if (kept.size() > room) kept.resize(room);
    }
    if (kept.empty()) return false;
    replaceRange(b, e, kept, completeDefault());
    changed();
    scrollToCaret();
    return true;
}

bool TextField::userDelete(bool forward)
{
    size_t b = size_t(selectionBeginIndex()), e = size_t(selectionEndIndex());
    // Without a selection the range grows by one character in the chosen direction; at that end of
    // the text there is nothing to delete.
    if (b == e) {
        if (forward) {
            if (e >= _chars.size()) return false;
            ++e;
        } else {
            if (b == 0) return false;
            --b;
        }
    }
    replaceRange(b, e, {}, completeDefault());
    changed();
    scrollToCaret();
    return true;
}

void TextField::moveCaret(size_t index, bool extend)
{
    // The clamp lets callers pass one past the end, as the RIGHT key does. Leaving _anchor in
    // place is what extends the selection.
    _caret = std::min(index, _chars.size());
    if (!extend) _anchor = _caret;
    _rasterDirty = true;
    scrollToCaret();
    invalidate();
}

void TextField::scrollToCaret()
{
    ensureLayout();
    int line = int(_layout.lineOfIndex(_caret)) + 1;
    // A caret above the view becomes its top line. Below it, the view moves down line by line,
    // because lines can differ in height, and stops at the last scroll position.
    if (line < scrollV()) {
        setScrollV(line);
        return;
    }
    while (line > bottomScrollV() && scrollV() < maxScrollV()) setScrollV(scrollV() + 1);
}

void TextField::dispatchChange()
{
    // Sent after edits made through keys or text input; the setters do not call it.
    events::Event change(events::Event::CHANGE, true);
    dispatchEvent(change);
}

void TextField::onKeyDown(events::KeyboardEvent& event)
{
    if (event.target() != this) return;
    bool editable = _type == TextFieldType::INPUT;
    // A selectable field that is not editable still moves its caret and copies, so editing keys
    // test editable separately.
    if (!editable && !_selectable) return;
    bool shift = event.shiftKey();
    bool ctrl = event.ctrlKey();
    size_t b = size_t(selectionBeginIndex()), e = size_t(selectionEndIndex());
    ensureLayout();
    const auto& lines = _layout.lines();
    auto verticalMove = [&](int direction) {
        size_t line = _layout.lineOfIndex(_caret);
        // Beyond the first or last line, UP goes to the start of the text and DOWN to its end.
        if ((direction < 0 && line == 0) || (direction > 0 && line + 1 >= lines.size())) {
            moveCaret(direction < 0 ? 0 : _chars.size(), shift);
            return;
        }
        double x, top, h;
        _layout.caretPosition(_caret, x, top, h);
        const auto& target = lines[line + size_t(direction)];
        // Aims at the middle of the neighbouring line at the caret's current x, so differing line
        // heights cannot lead to the wrong line.
        moveCaret(_layout.indexAt(x, target.top + target.height / 2), shift);
    };

    switch (event.keyCode()) {
    case BACKSPACE:
        if (editable && userDelete(false)) dispatchChange();
        break;
    case DELETE_KEY:
        if (editable && userDelete(true)) dispatchChange();
        break;
    case LEFT:
        // With a selection and no shift, the arrow only collapses it to the nearer edge instead of
        // moving one further.
        if (b != e && !shift)
            moveCaret(b, false);
        else
            moveCaret(_caret > 0 ? _caret - 1 : 0, shift);
        break;
    case RIGHT:
        if (b != e && !shift)
            moveCaret(e, false);
        else
            moveCaret(_caret + 1, shift);
        break;
    case UP:
        verticalMove(-1);
        break;
    case DOWN:
        verticalMove(1);
        break;
    case HOME:
        if (ctrl || lines.empty())
            moveCaret(0, shift);
        else
            moveCaret(lines[_layout.lineOfIndex(_caret)].start, shift);
        break;
    case END:
        if (ctrl || lines.empty()) {
            moveCaret(_chars.size(), shift);
        } else {
            const auto& line = lines[_layout.lineOfIndex(_caret)];
            size_t end = line.end;
            // A line's range includes its break, and stopping after it would put the caret on the
            // next line. For "abc\ndef" the first line is [0, 4) and END goes to 3.
            if (end > line.start && end <= _chars.size() && _chars[end - 1] == U'\n') --end;
            moveCaret(end, shift);
        }
        break;
    case ENTER:
        if (editable && _multiline && userInsert(U"\n")) dispatchChange();
        break;
    case KEY_A:
        if (ctrl) setSelection(0, int(_chars.size()));
        break;
    case KEY_C:
        // Password text is never copied or cut, so it does not reach the clipboard.
        if (ctrl && b != e && !_password) Clipboard::setText(Utf8::encode(_chars.substr(b, e - b)));
        break;
    case KEY_X:
        if (ctrl && editable && b != e && !_password) {
            // Copied before the deletion, which removes the characters and collapses the
            // selection.
            Clipboard::setText(Utf8::encode(_chars.substr(b, e - b)));
            if (userDelete(false)) dispatchChange();
        }
        break;
    case KEY_V:
        // Pasted text goes through the same filter and limit as typed text.
        if (ctrl && editable && userInsert(Utf8::decode(Clipboard::text()))) dispatchChange();
        break;
    default:
        break;
    }
}

void TextField::onTextInput(events::TextEvent& event)
{
    if (event.target() != this || event.isDefaultPrevented() || _type != TextFieldType::INPUT) return;
    if (userInsert(Utf8::decode(event.text()))) dispatchChange();
}

size_t TextField::indexAtLocal(double localX, double localY) const
{
    ensureLayout();
    const auto& lines = _layout.lines();
    double top = lines.empty() ? 0 : lines[std::min(firstVisibleLine(), lines.size() - 1)].top;
    // Undoes the drawing offset: the first visible line is painted at the gutter, whatever its top
    // in the layout. If that top is 40, a click 5 below the gutter looks up 45.
    return _layout.indexAt(localX - GUTTER, localY - GUTTER + top);
}

void TextField::onMouseDown(events::MouseEvent& event)
{
    if (event.target() != this) return;
    if (_type != TextFieldType::INPUT && !_selectable) return;
    // Sets the anchor before the drag begins, so later moves extend from the pressed place; with
    // shift the old anchor stays.
    moveCaret(indexAtLocal(event.localX(), event.localY()), event.shiftKey());
    startDragSelection();
}

namespace {
// Only the addresses matter: with the field's pointer they identify a listener, so it can be
// removed later without the original function.
const int dragMoveTag = 0;
const int dragUpTag = 0;
} // namespace

void TextField::startDragSelection()
{
    // Ends any earlier drag first, so there is no second pair of listeners.
    stopDragSelection();
    display::Stage* s = stage();
    if (!s) return;
    auto stageShared = s->weak_from_this().lock();
    if (!stageShared) return;
    std::weak_ptr<const void> life = weak_from_this();
    // Listens on the stage rather than the field, so that selecting goes on when the pointer
    // leaves the frame.
    stageShared->addEventListener(events::MouseEvent::MOUSE_MOVE,
                                  events::Listener::function(
                                      this, &dragMoveTag,
                                      [this](events::Event& e) {
                                          auto* m = dynamic_cast<events::MouseEvent*>(&e);
                                          if (!m) return;
                                          // Ends the drag if the button was released without a
                                          // MOUSE_UP arriving here.
                                          if (!m->buttonDown()) return stopDragSelection();
                                          geom::Point local = globalToLocal({m->stageX(), m->stageY()});
                                          moveCaret(indexAtLocal(local.x, local.y), true);
                                      },
                                      life));
    stageShared->addEventListener(events::MouseEvent::MOUSE_UP,
                                  events::Listener::function(
                                      this, &dragUpTag, [this](events::Event&) { stopDragSelection(); }, life));
    _dragStage = stageShared;
}

void TextField::stopDragSelection()
{
    // Held weakly, so a drag does not keep the stage alive; with no drag, or the stage gone, there
    // is nothing to remove.
    auto s = _dragStage.lock();
    _dragStage.reset();
    if (!s) return;
    s->removeEventListener(events::MouseEvent::MOUSE_MOVE, events::Listener::function(this, &dragMoveTag, {}));
    s->removeEventListener(events::MouseEvent::MOUSE_UP, events::Listener::function(this, &dragUpTag, {}));
}

void TextField::onFocusChange(events::Event& event)
{
    if (event.target() != this) return;
    bool focused = event.type() == events::FocusEvent::FOCUS_IN;
    if (focused == _focused) return;
    _focused = focused;
    // Focus affects only the caret and the selection colour, so the lines stay valid.
    _rasterDirty = true;
    invalidate();
}

bool TextField::hasFocus() const
{
    return _focused;
}

// ---- drawing ----

std::optional<geom::Rectangle> TextField::contentBounds() const
{
    return geom::Rectangle{0, 0, _frameWidth, _frameHeight};
}

bool TextField::hitTestContent(double localX, double localY) const
{
    // The whole frame takes hits, even where no text is drawn; the right and bottom edges lie
    // outside.
    return localX >= 0 && localY >= 0 && localX < _frameWidth && localY < _frameHeight;
}

display::BitmapDataPtr TextField::raster()
{
    // Several changes between two draws cost one repaint. The result is null when there is nothing
    // to show.
    if (_rasterDirty) rasterize();
    return _raster;
}

void TextField::renderContent(display::Renderer& renderer, const display::RenderState& state)
{
    auto bitmap = raster();
    if (bitmap && !bitmap->isEmpty()) renderer.drawBitmapData(*bitmap, nullptr, state, true);
}

// Paints the visible lines into a cairo surface in the order background, selection, text, caret,
// border, then converts the pixels into _raster. With a background or border the bitmap has the
// frame's size; otherwise it is sized by the text and caret.
void TextField::rasterize()
{
    _rasterDirty = false;
    ensureLayout();
    const auto& lines = _layout.lines();
    size_t first = firstVisibleLine();
    bool frameClip = _background || _border;
    bool showCaret = hasFocus() && _type == TextFieldType::INPUT;
    double firstTop = first < lines.size() ? lines[first].top : 0;

    int w = 0, h = 0;
    if (frameClip) {
        w = int(std::ceil(std::min(_frameWidth, double(MAX_RASTER))));
        h = int(std::ceil(std::min(_frameHeight, double(MAX_RASTER))));
    } else {
        // Without background or border the text shows whole, whatever the frame's size.
        double right = 0, bottom = 0;
        for (size_t i = first; i < lines.size(); ++i) {
            right = std::max(right, lines[i].x + lines[i].width);
            bottom = lines[i].top - firstTop + lines[i].height;
        }
        // The layout's empty line has a height but no ink, so only a caret can give an empty field
        // a bitmap.
        if (_chars.empty()) bottom = 0;
        if (showCaret) {
            double cx, ct, ch;
            _layout.caretPosition(_caret, cx, ct, ch);
            right = std::max(right, cx + 1);
            bottom = std::max(bottom, ct - firstTop + ch);
        }
        if (right > 0 && bottom > 0) {
            // Limited while still a double, since converting a value too large for int is
            // undefined.
            w = int(std::ceil(std::min(right + 2 * GUTTER, double(MAX_RASTER))));
            h = int(std::ceil(std::min(bottom + 2 * GUTTER, double(MAX_RASTER))));
        }
    }
    w = std::min(w, MAX_RASTER);
    h = std::min(h, MAX_RASTER);
    if (w <= 0 || h <= 0) {
        _raster.reset();
        return;
    }
    ++_rasterCount;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    auto rgb = [&](uint32_t c) {
        cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    };
    if (_background) {
        rgb(_backgroundColor);
        cairo_paint(cr);
    }
    double maxHeight = frameClip ? _frameHeight - GUTTER : -1;

    // Selection behind the text while the field has the focus.
    size_t b = size_t(selectionBeginIndex()), e = size_t(selectionEndIndex());
    if (hasFocus() && b != e) {
        cairo_set_source_rgb(cr, 0.6, 0.79, 1.0);
        for (size_t i = first; i < lines.size(); ++i) {
            const auto& line = lines[i];
            // The part of the selection on this line; empty if the two ranges do not meet.
            size_t s = std::max(b, line.start), t = std::min(e, line.end);
            if (s >= t) continue;
            double x0, x1, top, lh;
            _layout.caretPosition(s, x0, top, lh);
            // The index at a line's end already belongs to the next line, so a selection reaching
            // it uses this line's right edge instead.
            if (t >= line.end && i + 1 < lines.size())
                x1 = line.x + line.width;
            else
                _layout.caretPosition(t, x1, top, lh);
            // At least one pixel wide, so a selected empty line still shows.
            cairo_rectangle(cr, GUTTER + x0, GUTTER + line.top - firstTop, std::max(1.0, x1 - x0), line.height);
            cairo_fill(cr);
        }
    }

    _layout.draw(cr, GUTTER, GUTTER, first, maxHeight);

    if (showCaret && b == e) {
        double cx, ct, ch;
        _layout.caretPosition(_caret, cx, ct, ch);
        // Takes the colour of the character before the caret, or of the first one at the start.
        rgb(getTextFormat(_caret > 0 ? int(_caret) - 1 : 0).color.value_or(0));
        cairo_rectangle(cr, std::floor(GUTTER + cx), GUTTER + ct - firstTop, 1, ch);
        cairo_fill(cr);
    }
    if (_border) {
        rgb(_borderColor);
        cairo_set_line_width(cr, 1);
        // A one-pixel stroke is centred on its path, so the half-pixel inset makes it fill whole
        // pixels along the edge.
        cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // Cairo requires a flush before its pixels are read directly.
    cairo_surface_flush(surface);

    // A bitmap of the right size is reused; the loop writes every pixel, so no old content
    // remains.
    if (!_raster || _raster->width() != w || _raster->height() != h)
        _raster = display::BitmapData::create(w, h, true, 0);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    uint32_t* dst = _raster->mutableData();
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by stride, as cairo may pad them beyond the width.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(src + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            // Also keeps the division by alpha below from dividing by zero.
            if (a == 0) {
                dst[size_t(y) * size_t(w) + size_t(x)] = 0;
                continue;
            }
            // cairo keeps premultiplied pixels; bitmaps hold straight colour.
            auto un = [a](uint32_t c) { return std::min(255u, (c * 255 + a / 2) / a); };
            // With alpha 128, a stored 64 becomes (64 * 255 + 64) / 128 = 128, its straight value.
            uint32_t r = un((p >> 16) & 0xFF), g = un((p >> 8) & 0xFF), bl = un(p & 0xFF);
            dst[size_t(y) * size_t(w) + size_t(x)] = (a << 24) | (r << 16) | (g << 8) | bl;
        }
    }
    _raster->markChanged();
    // Freed last, because src points into the surface's own memory.
    cairo_surface_destroy(surface);
}

} // namespace platform::text
