/*
 * Exercises the text field without a stage: measuring, wrapping, alignment, HTML, editing,
 * scrolling, drawing and scaling. Programmatic cases build a field with makeField, change it
 * through its setters and read back sizes, line counts or raster pixels. Editing cases wrap a
 * field in a Typist, which turns it into an input field, dispatches text and key events to it and
 * counts the "change" events that come back. Many expected sizes rest on a frame of 100 by 100
 * pixels for a new field and a gutter of 2 pixels on each side of the text. The clipboard and the
 * tween clock are shared by the whole program, so the order of steps around them matters.
 */
#include "platform/text/TextField.h"

#include "platform/events/KeyboardEvent.h"
#include "platform/events/TextEvent.h"
#include "platform/text/Clipboard.h"
#include "platform/tween/Actuate.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::text;
using platform::events::KeyboardEvent;
using platform::events::TextEvent;

namespace {

TextFormat dejavu(double size)
{
    return TextFormat("DejaVu Sans", size, 0x000000);
}

// The format is set before the text, so the text is laid out in DejaVu Sans at the given size.
// Width and height stay at their defaults, which several tests count on being 100.
TextFieldPtr makeField(const std::string& text, double size = 20)
{
    auto f = TextField::create();
    f->setDefaultTextFormat(dejavu(size));
    f->setText(text);
    return f;
}

// Drives a field the way the stage does: text through "textInput", keys through "keyDown".
struct Typist {
    TextFieldPtr field;
    int changes = 0;

    // The listener keeps a pointer to this Typist, so the object must stay at its address and
    // outlive the events sent to the field. That is why the tests construct it in place and never
    // copy it.
    explicit Typist(TextFieldPtr f) : field(std::move(f))
    {
        field->setType(TextFieldType::INPUT);
        field->addEventListener(platform::events::Event::CHANGE,
                                platform::events::Listener::function([this](platform::events::Event&) { ++changes; }));
    }
    // The event can be cancelled, which lets a listener keep the text out of the field with
    // preventDefault().
    void type(const std::string& s)
    {
        TextEvent e(TextEvent::TEXT_INPUT, true, true, s);
        field->dispatchEvent(e);
    }
    // Only the key code and the modifiers are filled in; the character code stays 0, since
    // characters reach the field through type().
    void key(unsigned code, bool shift = false, bool ctrl = false)
    {
        KeyboardEvent e(KeyboardEvent::KEY_DOWN, true, false, 0, code, 0, ctrl, false, shift);
        field->dispatchEvent(e);
    }
};

// Letters use their upper-case code, so KEY_A is 65 where SDL's own SDLK_a is 97.
constexpr unsigned BACKSPACE = 8, ENTER = 13, END = 35, HOME = 36, LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40, DEL = 46,
                   KEY_A = 65, KEY_C = 67, KEY_V = 86, KEY_X = 88;

// Leftmost column of `bitmap` whose pixel differs from `background` in some row; -1 when none.
int firstInkColumn(const platform::display::BitmapData& bitmap, uint32_t background, int fromX = 0, int toX = -1)
{
    if (toX < 0) toX = bitmap.width();
    for (int x = fromX; x < toX; ++x) {
        // The two top and two bottom rows are left out, so marks along those edges are not taken
        // for ink. A bitmap of four rows or fewer has nothing left to scan and gives -1.
        for (int y = 2; y < bitmap.height() - 2; ++y) {
            if (bitmap.getPixel32(x, y) != background) return x;
        }
    }
    return -1;
}

} // namespace

TEST(TextFieldMeasure, DejaVuMetricsAtPixelSizes)
{
    // DejaVu Sans: ascent + descent = 1.164 em; "M" advances 1767/2048 em. Sizes are pixels, metrics unhinted.
    for (double size : {10.0, 13.0, 20.0, 40.0}) {
        SCOPED_TRACE(size);
        auto one = makeField("M", size);
        auto four = makeField("MMMM", size);
        // At 20 px this is 1767 / 2048 * 20 = 17.26. An advance rounded to 17 would miss the
        // tolerance, so the check also proves that widths stay fractional.
        EXPECT_NEAR(one->textWidth(), 1767.0 / 2048.0 * size, 0.05);
        EXPECT_NEAR(four->textWidth(), 4 * one->textWidth(), 0.01);
        // The wider tolerance leaves room for a line height rounded to the nearest pixel, which is
        // off by half a pixel at most.
        EXPECT_NEAR(one->textHeight(), 1.164 * size, 0.6);
        EXPECT_EQ(one->numLines(), 1);
    }
    auto empty = makeField("");
    EXPECT_EQ(empty->textWidth(), 0.0);
    EXPECT_EQ(empty->textHeight(), 0.0);
    // The "\r\n" pair counts as one break and is stored as a single "\n"; counting both characters
    // would give four lines.
    auto three = makeField("a\nb\r\nc");
    EXPECT_EQ(three->numLines(), 3);
    EXPECT_EQ(three->text(), "a\nb\nc");
    EXPECT_NEAR(three->textHeight(), 3 * makeField("a")->textHeight(), 0.01);
}

TEST(TextFieldMeasure, AutoSizeFollowsTheTextAndKeepsTheChosenEdge)
{
    const struct {
        TextFieldAutoSize mode;
        double expectedX; // x after growing from a 100 px frame at x = 50
    } cases[] = {{TextFieldAutoSize::NONE, 50}, {TextFieldAutoSize::LEFT, 50}};
    for (const auto& c : cases) {
        auto f = makeField("");
        f->setX(50);
        f->setAutoSize(c.mode);
        f->setText("Some label");
        if (c.mode == TextFieldAutoSize::NONE) {
            EXPECT_EQ(f->width(), 100.0);
            EXPECT_EQ(f->height(), 100.0);
        } else {
            // The 4 is the gutter of 2 pixels on both sides, added to width and height alike.
            EXPECT_DOUBLE_EQ(f->width(), f->textWidth() + 4);
            EXPECT_DOUBLE_EQ(f->height(), f->textHeight() + 4);
        }
        EXPECT_EQ(f->x(), c.expectedX);
    }
    // The empty field spans 200 to 300, so its right edge has to stay at 300 however wide the text
    // gets. A text 150 wide needs a frame of 154, which moves x to 146.
    auto right = makeField("");
    right->setX(200);
    right->setAutoSize(TextFieldAutoSize::RIGHT);
    right->setText("Right edge stays");
    EXPECT_DOUBLE_EQ(right->x() + right->width(), 300.0);
    auto center = makeField("");
    center->setX(200);
    center->setAutoSize(TextFieldAutoSize::CENTER);
    center->setText("Centre stays");
    // The middle of the first frame, 200 + 100 / 2, is the fixed point here, so the frame grows
    // equally to both sides.
    EXPECT_DOUBLE_EQ(center->x() + center->width() / 2, 250.0);
}

TEST(TextFieldLayout, WordWrapBreaksAtTheFrameWidthMinusGutters)
{
    const std::string sentence = "the quick brown fox jumps over the lazy dog";
    auto wrapped = makeField("", 13);
    wrapped->setWordWrap(true);
    wrapped->setMultiline(true);
    wrapped->setText(sentence);
    EXPECT_GT(wrapped->numLines(), 2);
    // The limit is the 100 px frame less the two gutters of 2 px.
    EXPECT_LE(wrapped->textWidth(), 96.0);

    auto single = makeField(sentence, 13);
    // Without word wrap the same sentence stays on one line and runs past the frame, which shows
    // that the breaks above come from wrapping and not from the text.
    EXPECT_EQ(single->numLines(), 1);
    EXPECT_GT(single->textWidth(), 96.0);

    // A wider frame takes fewer lines; the same text re-wraps when the width changes.
    int narrowLines = wrapped->numLines();
    wrapped->setWidth(300);
    EXPECT_LT(wrapped->numLines(), narrowLines);
}

TEST(TextFieldLayout, AlignmentPlacesTheLineInsideTheFrame)
{
    const struct {
        std::string align;
        double expectedLeft; // of the text inside a 200 px frame, given its width tw
    } cases[] = {{TextFormat::ALIGN_LEFT, 0}, {TextFormat::ALIGN_CENTER, 0.5}, {TextFormat::ALIGN_RIGHT, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        auto f = makeField("");
        f->setWidth(200);
        f->setHeight(40);
        // An opaque white background gives every pixel without ink the one value 0xFFFFFFFF, which
        // firstInkColumn compares against.
        f->setBackground(true);
        f->setBackgroundColor(0xFFFFFF);
        TextFormat fmt = dejavu(20);
        fmt.align = c.align;
        f->setDefaultTextFormat(fmt);
        f->setText("IIII");
        auto bitmap = f->raster();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width(), 200);
        EXPECT_EQ(bitmap->height(), 40);
        // What the text leaves free is 200 less the gutters and its own width, and expectedLeft is
        // the share of it that lies to the left. For a text 24 wide, free is 172, so the left edge
        // falls at 2, 88 or 174 for left, centre and right.
        double free = 196 - f->textWidth();
        int ink = firstInkColumn(*bitmap, 0xFFFFFFFF);
        // "I" has a small left side bearing: the ink begins within 3 px after the text's left edge.
        double left = 2 + c.expectedLeft * free;
        EXPECT_GE(ink, int(std::floor(left)));
        EXPECT_LE(ink, int(left) + 3);
    }
}

TEST(TextFieldHtml, BoldTagsBecomeBoldRunsAndTagsStayTextWithoutHtml)
{
    auto f = makeField("");
    f->setHtmlText("<b>Bold</b> plain &amp; <font color=\"#FF0000\">red</font><br>next");
    EXPECT_EQ(f->text(), "Bold plain & red\nnext");
    // Each value_or default is the opposite of what is expected, so an unset property fails the
    // check instead of passing by chance. Indices count characters of the plain text: 5 is the "p"
    // of "plain" and 13 the "r" of "red".
    EXPECT_TRUE(f->getTextFormat(0).bold.value_or(false));
    EXPECT_FALSE(f->getTextFormat(5).bold.value_or(true));
    EXPECT_EQ(f->getTextFormat(13).color.value_or(0), 0xFF0000u);
    EXPECT_EQ(f->numLines(), 2);
    EXPECT_NE(f->htmlText().find("<b>Bold</b>"), std::string::npos);
    EXPECT_NE(f->htmlText().find("&amp;"), std::string::npos);

    // Bold really is drawn wider.
    auto bold = makeField("");
    bold->setHtmlText("<b>Bold text</b>");
    // More than a whole pixel is asked for, so a rounding difference cannot pass for a bold face.
    EXPECT_GT(bold->textWidth(), makeField("Bold text")->textWidth() + 1);

    // Plain text shows tags as typed.
    auto plain = makeField("<b>x</b>");
    // All of the markup counts as characters, 3 + 1 + 4 = 8, and index 3 is the "x" between the
    // tags.
    EXPECT_EQ(plain->length(), 8u);
    EXPECT_FALSE(plain->getTextFormat(3).bold.value_or(true));

    // Attribute values are escaped on the way out and read back the same.
    auto faced = makeField("");
    faced->setHtmlText("<font face=\"A&amp;B &quot;Sans&quot;\">x</font>");
    EXPECT_EQ(faced->getTextFormat(0).font.value_or(""), "A&B \"Sans\"");
    auto again = makeField("");
    // Feeding the output back in proves the escaping: a bare quote in the face name would end the
    // attribute early and cut the name short.
    again->setHtmlText(faced->htmlText());
    EXPECT_EQ(again->getTextFormat(0).font.value_or(""), "A&B \"Sans\"");

    // Broken markup keeps its text.
    auto broken = makeField("");
    // Three kinds of damage in one string: a "<" that opens no tag stays text, the unclosed <i>
    // vanishes without taking its content along, and the unknown entity is kept letter by letter.
    broken->setHtmlText("a < b <i>c &bogus; d");
    EXPECT_EQ(broken->text(), "a < b c &bogus; d");
}

TEST(TextFieldEditing, KeySequences)
{
    // TYPE steps use only the text, KEY steps only the code and the two modifiers.
    struct Step {
        enum Kind { TYPE, KEY } kind;
        std::string text;
        unsigned code = 0;
        bool shift = false;
        bool ctrl = false;
    };
    auto T = [](std::string s) { return Step{Step::TYPE, std::move(s)}; };
    auto K = [](unsigned code, bool shift = false, bool ctrl = false) {
        return Step{Step::KEY, {}, code, shift, ctrl};
    };
    // Two rows traced. In "selection collapses on arrows" the caret is at 5, two shifted LEFTs
    // select 3 to 5, and the plain LEFT lands on the selection's start, 3, not one further left.
    // In "up and down keep the column" the caret goes from 7 to 6, which is column 2, and UP takes
    // it to 2. "Z" moves it to column 3; DOWN keeps that column on the second line, which now
    // starts at 5, so "W" goes in at 8 and leaves the caret at 9.
    const struct {
        const char* name;
        bool multiline;
        std::vector<Step> steps;
        std::string expected;
        int caret;
    } cases[] = {
        {"insert at caret", false, {T("abc"), K(LEFT), K(LEFT), T("X")}, "aXbc", 2},
        {"backspace and delete", false, {T("abcd"), K(BACKSPACE), K(HOME), K(DEL)}, "bc", 0},
        {"backspace at start does nothing", false, {T("ab"), K(HOME), K(BACKSPACE)}, "ab", 0},
        {"delete at end does nothing", false, {T("ab"), K(DEL)}, "ab", 2},
        {"shift-select replaces", false, {T("hello"), K(LEFT, true), K(LEFT, true), T("P")}, "helP", 4},
        {"selection collapses on arrows",
         false,
         {T("hello"), K(LEFT, true), K(LEFT, true), K(LEFT), T("_")},
         "hel_lo",
         4},
        {"select all then type", false, {T("abc"), K(KEY_A, false, true), T("z")}, "z", 1},
        {"backspace removes a selection", false, {T("abcdef"), K(LEFT, true), K(LEFT, true), K(BACKSPACE)}, "abcd", 4},
        {"home and end", false, {T("bc"), K(HOME), T("a"), K(END), T("d")}, "abcd", 4},
        {"right moves past the end safely", false, {T("a"), K(RIGHT), K(RIGHT), T("b")}, "ab", 2},
        {"enter ignored on one line", false, {T("a"), K(ENTER), T("b")}, "ab", 2},
        {"enter breaks multi-line", true, {T("a"), K(ENTER), T("b")}, "a\nb", 3},
        {"home/end stay on their line", true, {T("ab\ncd"), K(HOME), T("X"), K(END), T("Y")}, "ab\nXcdY", 7},
        {"up and down keep the column",
         true,
         {T("abc\nabc"), K(LEFT), K(UP), T("Z"), K(DOWN), T("W")},
         "abZc\nabcW",
         9},
        {"typed line breaks dropped on one line", false, {T("a\nb")}, "ab", 2},
        {"control characters dropped", false, {T(std::string("a\tb\x01"))}, "ab", 2},
        {"utf-8 counts characters", false, {T("\xC3\xA9t\xC3\xA9"), K(LEFT), K(BACKSPACE)}, "\xC3\xA9\xC3\xA9", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Typist t(makeField(""));
        // Set before the first step, because it decides whether ENTER and typed line breaks are
        // taken or dropped.
        t.field->setMultiline(c.multiline);
        for (const auto& s : c.steps) {
            if (s.kind == Step::TYPE)
                t.type(s.text);
            else
                t.key(s.code, s.shift, s.ctrl);
        }
        EXPECT_EQ(t.field->text(), c.expected);
        // The caret counts characters, not bytes. The accented text of the last row is three
        // characters in five bytes; LEFT goes from 3 to 2 and BACKSPACE removes the "t", leaving
        // the caret at 1.
        EXPECT_EQ(t.field->caretIndex(), c.caret);
    }
}

TEST(TextFieldEditing, ClipboardCopyCutAndPaste)
{
    Typist t(makeField(""));
    t.type("abc");
    // Two steps left from the end, with shift held, select characters 1 to 3, "bc".
    t.key(LEFT, true);
    t.key(LEFT, true);
    t.key(KEY_C, false, true);
    EXPECT_EQ(Clipboard::text(), "bc");
    // END drops the selection and puts the caret last, so the paste adds to the text instead of
    // replacing "bc" with itself.
    t.key(END);
    t.key(KEY_V, false, true);
    EXPECT_EQ(t.field->text(), "abcbc");
    t.key(KEY_A, false, true);
    t.key(KEY_X, false, true);
    EXPECT_EQ(t.field->text(), "");
    EXPECT_EQ(Clipboard::text(), "abcbc");
    EXPECT_EQ(t.changes, 3); // typed text, paste, cut

    // A password field never gives its text away.
    Typist p(makeField(""));
    // The clipboard still holds "abcbc" from the first field, so any copy out of this one would
    // show. The cut must not remove the text either, as it would be lost without having been
    // copied.
    p.field->setDisplayAsPassword(true);
    p.type("secret");
    p.key(KEY_A, false, true);
    p.key(KEY_C, false, true);
    p.key(KEY_X, false, true);
    EXPECT_EQ(Clipboard::text(), "abcbc");
    EXPECT_EQ(p.field->text(), "secret");
}

TEST(TextFieldEditing, MaxCharsAndRestrictLimitOnlyTheUser)
{
    Typist t(makeField(""));
    t.field->setMaxChars(6);
    t.field->setRestrict(std::string("0-9A-Fa-f"));
    // The order of the two limits matters. Filtering first gives "123456789", which is cut to
    // "123456"; cutting first would leave "12xyz3" and end up as "123".
    Clipboard::setText("12xyz3456789");
    t.key(KEY_V, false, true);
    EXPECT_EQ(t.field->text(), "123456"); // filtered then cut to the limit
    t.type("7");
    EXPECT_EQ(t.field->text(), "123456");
    // The field is full, but the selected "6" gives up its place: 6 - 1 + 1 is still within the
    // limit.
    t.key(LEFT, true);
    t.type("f");
    EXPECT_EQ(t.field->text(), "12345f"); // replacing a selection fits
    t.type("g");
    EXPECT_EQ(t.field->text(), "12345f");
    // The paste and the "f" count; the refused "7" and "g" change nothing and so send nothing.
    EXPECT_EQ(t.changes, 2);
    // The program is not limited.
    t.field->setText("not hex and long");
    EXPECT_EQ(t.field->text(), "not hex and long");

    // The rows cover the pattern syntax. A leading "-" is a plain character, a leading "^" allows
    // everything but what follows, and a later "^" takes characters out of the range before it, so
    // "quiz" loses its "q". A backslash makes "-" and "^" literal, and an empty pattern lets
    // nothing through.
    const struct {
        std::string pattern;
        std::string typed;
        std::string kept;
    } patterns[] = {
        {"-0123456789.", "a-1.5e", "-1.5"}, {"^0-9", "a1b2", "ab"}, {"a-z^q", "quiz", "uiz"},
        {"\\-\\^", "a-^b", "-^"},           {"", "abc", ""},
    };
    for (const auto& p : patterns) {
        SCOPED_TRACE(p.pattern);
        Typist r(makeField(""));
        r.field->setRestrict(p.pattern);
        for (char ch : p.typed) r.type(std::string(1, ch));
        EXPECT_EQ(r.field->text(), p.kept);
    }
    Typist any(makeField(""));
    // No pattern at all lifts the restriction, unlike the empty pattern above.
    any.field->setRestrict(std::nullopt);
    any.type("any!");
    EXPECT_EQ(any.field->text(), "any!");
}

TEST(TextFieldEditing, ChangeOnlyForUserEdits)
{
    Typist t(makeField("start"));
    t.field->setText("programmatic");
    t.field->setHtmlText("<b>html</b>");
    // The HTML left the four characters "html" as text, so this selects all of it and the
    // replacement leaves exactly "HTML".
    t.field->setSelection(0, 4);
    t.field->replaceSelectedText("HTML");
    t.field->setTextFormat(dejavu(30));
    EXPECT_EQ(t.changes, 0);
    EXPECT_EQ(t.field->text(), "HTML");

    t.type("!");
    t.key(BACKSPACE);
    t.key(LEFT);
    t.key(HOME);
    // The insertion and the deletion count; moving the caret with LEFT and HOME does not.
    EXPECT_EQ(t.changes, 2);

    // A dynamic field takes no typing.
    Typist d(makeField("fixed"));
    // Must come after the Typist is built, since its constructor makes the field an input field.
    d.field->setType(TextFieldType::DYNAMIC);
    d.type("x");
    d.key(BACKSPACE);
    EXPECT_EQ(d.field->text(), "fixed");
    EXPECT_EQ(d.changes, 0);

    // A listener that cancels the text input keeps it out.
    Typist c(makeField(""));
    // The field's own insertion has to wait for the listeners, otherwise a cancelled event would
    // come too late to stop it.
    c.field->addEventListener(TextEvent::TEXT_INPUT, platform::events::Listener::function(
                                                         [](platform::events::Event& e) { e.preventDefault(); }));
    c.type("x");
    EXPECT_EQ(c.field->text(), "");
    EXPECT_EQ(c.changes, 0);
}

TEST(TextFieldScroll, ScrollVIsClampedAndShowsLaterLines)
{
    auto f = makeField("", 13);
    f->setMultiline(true);
    f->setHeight(50);
    f->setBackground(true);
    std::string text;
    // The last line gets no break, which would otherwise add an empty eleventh line.
    for (int i = 1; i <= 10; ++i) text += "line " + std::to_string(i) + (i < 10 ? "\n" : "");
    f->setText(text);
    EXPECT_EQ(f->numLines(), 10);
    double lineH = f->textHeight() / 10;
    int fit = int((50 - 4) / lineH);
    EXPECT_EQ(f->maxScrollV(), 10 - fit + 1);
    EXPECT_EQ(f->scrollV(), 1);
    EXPECT_EQ(f->bottomScrollV(), fit);

    const struct {
        int set;
        int expected;
    } cases[] = {{0, 1}, {-5, 1}, {3, 3}, {100, 10 - fit + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        f->setScrollV(c.set);
        EXPECT_EQ(f->scrollV(), c.expected);
    }
    f->setScrollV(1);
    // The clone holds on to the first picture even if the field draws its next raster into the
    // same bitmap.
    auto top = f->raster()->clone();
    f->setScrollV(3);
    auto scrolled = f->raster();
    bool differs = false;
    for (int y = 0; y < top->height() && !differs; ++y) {
        for (int x = 0; x < top->width() && !differs; ++x)
            differs = top->getPixel32(x, y) != scrolled->getPixel32(x, y);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(f->bottomScrollV(), 3 + fit - 1);

    // Typing past the bottom scrolls the caret's line into view.
    Typist t(makeField("", 13));
    t.field->setMultiline(true);
    t.field->setHeight(50);
    // Nine rows, each ended by ENTER, and then "last" make ten lines.
    for (int i = 0; i < 9; ++i) {
        t.type("row");
        t.key(ENTER);
    }
    t.type("last");
    EXPECT_EQ(t.field->scrollV(), t.field->maxScrollV());
    EXPECT_EQ(t.field->bottomScrollV(), 10);
    // With ctrl held, HOME goes to the start of the whole text and not of the line, so the view
    // has to follow back to the top.
    t.key(HOME, false, true);
    EXPECT_EQ(t.field->scrollV(), 1);

    // A short text cannot scroll.
    auto shortText = makeField("one line");
    shortText->setScrollV(4);
    EXPECT_EQ(shortText->scrollV(), 1);
    EXPECT_EQ(shortText->maxScrollV(), 1);
}

TEST(TextFieldDrawing, WithoutFrameTheWholeTextShowsAndTheFrameClipsOtherwise)
{
    auto label = makeField("A long label text");
    // A width of 0 stands for no frame: the raster takes the size of the text plus gutters,
    // rounded up to whole pixels, while the content bounds still report a width of 0.
    label->setWidth(0);
    auto bitmap = label->raster();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), int(std::ceil(label->textWidth() + 4)));
    EXPECT_EQ(bitmap->height(), int(std::ceil(label->textHeight() + 4)));
    EXPECT_EQ(label->contentBounds()->width, 0.0);

    auto boxed = makeField("A long label text");
    boxed->setWidth(40);
    boxed->setHeight(30);
    boxed->setBorder(true);
    boxed->setBorderColor(0xFF0000);
    auto framed = boxed->raster();
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->width(), 40);
    EXPECT_EQ(framed->height(), 30);
    // The corner pixels carry full alpha in the top byte, and the opposite corner below shows that
    // the border lies inside the 40 by 30 frame.
    EXPECT_EQ(framed->getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_EQ(framed->getPixel32(39, 29), 0xFFFF0000u);

    // Colour of the text reaches the raster; nothing is drawn for an empty label.
    auto red = makeField("M");
    red->setTextColor(0xFF0000);
    auto redBitmap = red->raster();
    bool sawRed = false;
    for (int y = 0; y < redBitmap->height(); ++y) {
        for (int x = 0; x < redBitmap->width(); ++x) {
            // Smoothed edge pixels are only partly covered, so the search looks for one that is
            // fully opaque, pure red.
            if (redBitmap->getPixel32(x, y) == 0xFFFF0000u) sawRed = true;
        }
    }
    EXPECT_TRUE(sawRed);
    EXPECT_FALSE(makeField("")->raster());
}

TEST(TextFieldDrawing, PasswordShowsStarsAndUnchangedFieldsKeepTheirRaster)
{
    auto secret = makeField("abc");
    auto stars = makeField("***");
    secret->setDisplayAsPassword(true);
    EXPECT_DOUBLE_EQ(secret->textWidth(), stars->textWidth());
    EXPECT_EQ(secret->text(), "abc");

    auto f = makeField("cached");
    // The first raster() does the layout and drawing; the counters are read only after it, so that
    // any later rise is extra work.
    f->raster();
    auto layouts = f->layoutCount();
    auto rasters = f->rasterCount();
    for (int i = 0; i < 5; ++i) f->raster();
    (void)f->textWidth();
    EXPECT_EQ(f->layoutCount(), layouts);
    EXPECT_EQ(f->rasterCount(), rasters);
    f->setText("cached"); // same text: nothing to do
    f->raster();
    EXPECT_EQ(f->rasterCount(), rasters);
    f->setText("changed");
    f->raster();
    EXPECT_EQ(f->rasterCount(), rasters + 1);
}

TEST(TextFieldDrawing, HostileSizesStayBounded)
{
    // Not a number, negative, zero, far too large and infinite: each must still give a finite
    // width and a bounded height.
    const double sizes[] = {std::nan(""), -5, 0, 1e9, INFINITY};
    for (double size : sizes) {
        SCOPED_TRACE(size);
        auto f = makeField("");
        f->setDefaultTextFormat(dejavu(size));
        f->setText("Wg");
        EXPECT_TRUE(std::isfinite(f->textWidth()));
        EXPECT_LE(f->textHeight(), 1200.0);
        auto r = f->raster();
        // A size that leaves nothing to draw may give no raster; one that does exist has to keep
        // within 4096 pixels.
        if (r) {
            EXPECT_LE(r->width(), 4096);
        }
    }
    auto huge = makeField("x");
    huge->setWidth(1e12);
    huge->setHeight(1e12);
    huge->setWordWrap(true);
    huge->setBackground(true);
    auto r = huge->raster();
    ASSERT_TRUE(r);
    // Only the bitmap is capped. The frame itself keeps the 1e12 it was given, as the last check
    // shows, and a width that is not a number leaves it untouched.
    EXPECT_EQ(r->width(), 4096);
    EXPECT_EQ(r->height(), 4096);
    huge->setWidth(std::nan(""));
    EXPECT_EQ(huge->width(), 1e12);
}

TEST(TextFieldLayout, TweenedWidthMovesTheFrame)
{
    int64_t now = 0;
    platform::tween::Actuate::reset();
    platform::tween::Actuate::setClock([&] { return now; });
    auto f = makeField("grow");
    platform::tween::Actuate::tween(f, 1.0, {{"width", 300}, {"x", 10}});
    // The tween lasts 1.0 second and the clock counts in milliseconds, so this update lands
    // exactly on its end values.
    now = 1000;
    platform::tween::Actuate::update(now);
    EXPECT_EQ(f->width(), 300.0);
    EXPECT_EQ(f->scaleX(), 1.0);
    EXPECT_EQ(f->x(), 10.0);
    // The clock function refers to the local variable now, so it must be removed before the test
    // returns; a later tween would otherwise read a dead variable.
    platform::tween::Actuate::setClock(nullptr);
}

// A scaled field reports its displayed size, as any display object does, while its frame (what wraps, aligns and
// autosizes the text) stays in its own unscaled pixels; setting the size moves the frame, never the scale.
TEST(TextFieldMeasure, WidthAndHeightIncludeTheFieldsOwnScale)
{
    const std::string sentence = "the quick brown fox jumps over the lazy dog";
    const struct {
        double scaleX, scaleY;
    } cases[] = {{1, 1}, {2, 3}, {0.5, 0.5}, {-2, 1}};
    auto unscaled = makeField("", 13);
    unscaled->setWordWrap(true);
    unscaled->setMultiline(true);
    unscaled->setText(sentence);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scaleX << " x " << c.scaleY);
        auto f = makeField("", 13);
        f->setWordWrap(true);
        f->setMultiline(true);
        f->setText(sentence);
        f->setScaleX(c.scaleX);
        f->setScaleY(c.scaleY);
        // The absolute value matters for the mirrored case: a scale of -2 still reports a width of
        // 200.
        EXPECT_DOUBLE_EQ(f->width(), 100 * std::abs(c.scaleX));
        EXPECT_DOUBLE_EQ(f->height(), 100 * std::abs(c.scaleY));
        EXPECT_EQ(f->frameWidth(), 100.0);
        EXPECT_EQ(f->numLines(), unscaled->numLines()); // wrapped at the unscaled frame

        f->setWidth(300);
        EXPECT_DOUBLE_EQ(f->width(), 300.0);
        // The displayed width is divided back into the frame: at scale 2 or -2, a width of 300
        // makes a frame of 150, and the sign of the scale survives.
        EXPECT_DOUBLE_EQ(f->frameWidth(), 300 / std::abs(c.scaleX));
        EXPECT_EQ(f->scaleX(), c.scaleX);
        f->setHeight(60);
        EXPECT_DOUBLE_EQ(f->height(), 60.0);
        EXPECT_DOUBLE_EQ(f->frameHeight(), 60 / std::abs(c.scaleY));
        EXPECT_EQ(f->scaleY(), c.scaleY);
    }
    // Autosize fits the frame to the text; the reported size is that frame scaled.
    auto label = makeField("", 13);
    label->setAutoSize(TextFieldAutoSize::LEFT);
    label->setScaleX(2);
    label->setText("Score");
    EXPECT_DOUBLE_EQ(label->frameWidth(), label->textWidth() + 4);
    EXPECT_DOUBLE_EQ(label->width(), 2 * (label->textWidth() + 4));
    // Only the x scale was changed, so the height stays at the plain text height plus gutters.
    EXPECT_DOUBLE_EQ(label->height(), label->textHeight() + 4);
}
