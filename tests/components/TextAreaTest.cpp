// Multi-line text boxes: layout after the first redraw, typing and its one "change", read-only modes, HTML
// text, the wheel moving the scroll bar and the first visible line.

#include "components/TextArea.h"

#include "components/KitFixture.h"
#include "components/Text.h"
#include "platform/events/MouseEvent.h"
#include "support/EventRecorder.h"

#include <gtest/gtest.h>

using namespace components;
using platform::events::Event;

namespace {

class TextAreaTest : public kittest::KitFixture { };

} // namespace

TEST_F(TextAreaTest, LayoutAfterTheFirstRedraw)
{
    // The expected sizes follow from a default box of 200 by 100 with the field inset by 2 on each
    // side: 100 - 2 - 2 = 96 high, and 200 - 4 = 196 less the bar across. The bar's own width is
    // read from the widget, so a different bar does not break the sums.
    auto area = TextArea::create(root.get(), 0, 0, "hello");
    Component::drawAll();
    auto tf = area->get_textField();
    const double bar = area->scrollbar()->get_width();
    EXPECT_GT(bar, 0);
    EXPECT_EQ(area->get_width(), 200);
    EXPECT_EQ(area->get_height(), 100);
    EXPECT_EQ(tf->x(), 2);
    EXPECT_EQ(tf->y(), 2);
    EXPECT_EQ(tf->height(), 96);
    EXPECT_EQ(tf->width(), 196 - bar);
    EXPECT_EQ(area->scrollbar()->x(), 200 - bar);
    EXPECT_EQ(area->scrollbar()->get_height(), 100);
    EXPECT_EQ(area->panel()->get_width(), 200);
    EXPECT_EQ(area->panel()->get_color(), int(Style::TEXT_BACKGROUND));
    EXPECT_TRUE(tf->multiline());
    EXPECT_TRUE(tf->wordWrap());
}

TEST_F(TextAreaTest, TypingUpdatesTheTextAndSendsOneChangeFromTheBox)
{
    auto box = Text::create(root.get(), 0, 0);
    testsupport::EventRecorder rec;
    // Listening on both the box and its parent checks two things at once: the event bubbles to the
    // root, and the exact log leaves no room for a second "change" coming up from the inner field.
    rec.listen(*box, "box", {Event::CHANGE});
    rec.listen(*root, "root", {Event::CHANGE});
    Component::drawAll();
    // Typed text goes to the focused object, so the inner field needs the focus before the input
    // is handed to the stage.
    stage->setFocus(box->get_textField().get());
    stage->handleInput(testsupport::textInput("q"));
    EXPECT_EQ(box->get_text(), "q") << "at once, before any redraw";
    EXPECT_EQ(rec.log, (std::vector<std::string>{"change@box", "change@root"}));
}

TEST_F(TextAreaTest, TheFieldsOwnChangeStillReachesItsOtherListeners)
{
    auto box = Text::create(root.get(), 0, 0);
    auto field = box->get_textField();
    testsupport::EventRecorder rec;
    rec.listen(*field, "field", {Event::CHANGE});
    rec.listen(*box, "box", {Event::CHANGE}, false, true);
    rec.listen(*root, "root", {Event::CHANGE});
    std::string seenByField;
    // This listener is added after the box has set up its own, so it runs later and can read what
    // the box already holds. It also checks that the event still names the field as its target,
    // although the box sends one of its own in between.
    field->addEventListener(Event::CHANGE, platform::events::Listener::function([&](Event& e) {
                                seenByField = e.targetAs<platform::text::TextField>() == field.get() ? box->get_text()
                                                                                                     : "wrong target";
                            }));
    Component::drawAll();
    stage->setFocus(field.get());
    stage->handleInput(testsupport::textInput("z"));
    // The box copies the text and sends the event on from itself first; then the field's later listeners.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"change@box:target", "change@root", "change@field"}));
    EXPECT_EQ(seenByField, "z") << "the field's own event, with the box's text already copied";
}

TEST_F(TextAreaTest, ReadOnlyModesAndHtml)
{
    // The box has no parent here; the draw pass still reaches it, so the modes can be checked
    // without a stage.
    auto box = Text::create(nullptr, 0, 0, "<b>bold</b>");
    struct Case {
        bool editable, selectable;
        bool mouse, canSelect;
        // An editable box takes the mouse and allows selection even with selectable off, as the
        // first case shows. Once editing is off, selectable alone decides both, and the field is
        // DYNAMIC either way.
        platform::text::TextFieldType type;
    } cases[] = {{true, false, true, true, platform::text::TextFieldType::INPUT},
                 {false, false, false, false, platform::text::TextFieldType::DYNAMIC},
                 {false, true, true, true, platform::text::TextFieldType::DYNAMIC}};
    for (const auto& c : cases) {
        // The trace number packs both flags: the three cases print 2, 0 and 1.
        SCOPED_TRACE(c.editable * 2 + c.selectable);
        box->set_editable(c.editable);
        box->set_selectable(c.selectable);
        Component::drawAll();
        EXPECT_EQ(box->get_textField()->mouseEnabled(), c.mouse);
        EXPECT_EQ(box->get_textField()->selectable(), c.canSelect);
        EXPECT_EQ(box->get_textField()->type(), c.type);
    }
    EXPECT_EQ(box->get_textField()->text(), "<b>bold</b>") << "plain text shows its tags";
    // The same text is read again as markup after the redraw: the tags vanish from the field's
    // text and turn into the bold format of character 0.
    box->set_html(true);
    Component::drawAll();
    EXPECT_EQ(box->get_textField()->text(), "bold");
    EXPECT_EQ(box->get_textField()->getTextFormat(0).bold, true);
}

TEST_F(TextAreaTest, WheelMovesTheBarAndTheFirstVisibleLine)
{
    std::string many;
    // Forty short lines are far more than a box 100 high can show, which gives the bar a real
    // range to move in.
    for (int k = 0; k < 40; ++k) many += "line " + std::to_string(k) + "\n";
    auto area = TextArea::create(root.get(), 0, 0, many);
    Component::drawAll();
    platform::events::EventDispatcher::broadcastEnterFrame(); // the bar follows the laid-out text
    ASSERT_GT(area->get_textField()->maxScrollV(), 5);
    EXPECT_EQ(area->scrollbar()->get_maximum(), area->get_textField()->maxScrollV());
    area->scrollbar()->set_value(10);
    platform::events::MouseEvent wheel(platform::events::MouseEvent::MOUSE_WHEEL);
    // A positive delta scrolls towards the start: 10 - 3 = 7. The event goes straight to the
    // field, so no pointer position is involved, and the bar and the field must agree on the
    // result.
    wheel.setDelta(3);
    area->get_textField()->dispatchEvent(wheel);
    EXPECT_DOUBLE_EQ(area->scrollbar()->get_value(), 7);
    EXPECT_EQ(area->get_textField()->scrollV(), 7);
}

TEST_F(TextAreaTest, ThemeIsTakenAtConstruction)
{
    auto before = Text::create(nullptr, 0, 0, "a");
    Style::setStyle("light");
    // The colour is written after setStyle, so that applying the theme cannot replace it. Both
    // boxes are drawn only after this change, which shows that a redraw does not pick up the new
    // colour for the older box.
    Style::LABEL_TEXT = 0x010203;
    auto after = Text::create(nullptr, 0, 0, "b");
    Component::drawAll();
    EXPECT_NE(before->get_textField()->textColor(), 0x010203u);
    EXPECT_EQ(after->get_textField()->textColor(), 0x010203u);
}
