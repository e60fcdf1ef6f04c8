// Text fields on a real stage: focus from a press, typing and keys arriving as input (auto-repeat
// included), "change" bubbling to the stage, and the field drawn by the renderer at its place.

#include "platform/display/RenderFixture.h"
#include "platform/display/Sprite.h"
#include "platform/text/TextField.h"
#include "support/SyntheticInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace platform::text;

namespace {

using testsupport::InputEvent;
using testsupport::textInput;

InputEvent keyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false)
{
    return testsupport::key(true, sym, mod, repeat);
}

InputEvent button(bool down, int x, int y)
{
    return testsupport::mouseButton(down, x, y);
}

class StageTextTest : public rendertest::RenderFixture {
protected:
    TextFieldPtr inputField()
    {
        auto f = TextField::create();
        f->setDefaultTextFormat(TextFormat("DejaVu Sans", 12, 0x000000));
        f->setType(TextFieldType::INPUT);
        f->setBorder(true);
        f->setBorderColor(0xFF0000);
        f->setBackground(true);
        f->setBackgroundColor(0xFFFFFF);
        f->setWidth(40);
        f->setHeight(20);
        f->setX(10);
        f->setY(10);
        stage->addChild(f);
        return f;
    }
    void send(const InputEvent& e) { stage->handleInput(e); }
};

} // namespace

TEST_F(StageTextTest, PressFocusesAndTypingEditsWithRepeatsAndChangesBubble)
{
    auto field = inputField();
    int changes = 0;
    stage->addEventListener(platform::events::Event::CHANGE,
                            platform::events::Listener::function([&](platform::events::Event&) { ++changes; }));
    send(button(true, 20, 20));
    send(button(false, 20, 20));
    ASSERT_EQ(stage->focus(), field.get());

    send(textInput("hello"));
    EXPECT_EQ(field->text(), "hello");
    send(keyDown(SDLK_BACKSPACE));
    send(keyDown(SDLK_BACKSPACE, KMOD_NONE, true)); // held down: the repeats delete too
    send(keyDown(SDLK_BACKSPACE, KMOD_NONE, true));
    EXPECT_EQ(field->text(), "he");
    send(keyDown(SDLK_HOME));
    send(textInput("T"));
    EXPECT_EQ(field->text(), "The");
    send(keyDown(SDLK_a, KMOD_LCTRL));
    send(keyDown(SDLK_c, KMOD_LCTRL));
    send(keyDown(SDLK_END));
    send(keyDown(SDLK_v, KMOD_LCTRL));
    EXPECT_EQ(field->text(), "TheThe");
    EXPECT_EQ(changes, 6); // typed, three deletions, typed, paste

    // Enter does nothing on one line; a program change sends nothing.
    send(keyDown(SDLK_RETURN));
    field->setText("reset");
    EXPECT_EQ(changes, 6);

    // Without the focus the field takes no typing.
    stage->setFocus(nullptr);
    send(textInput("x"));
    EXPECT_EQ(field->text(), "reset");
}

TEST_F(StageTextTest, TheFieldIsDrawnAtItsPlaceClippedToItsFrame)
{
    stage->setColor(0x000000);
    auto field = inputField();
    field->setText("a long text that does not fit the frame at all");
    auto f = frame();
    EXPECT_EQ(pixel(f, 10, 10) & 0xFFFFFF, 0xFF0000u); // border corner
    EXPECT_EQ(pixel(f, 49, 29) & 0xFFFFFF, 0xFF0000u); // the other corner
    EXPECT_EQ(pixel(f, 50, 20) & 0xFFFFFF, 0x000000u); // outside the frame: the stage
    EXPECT_EQ(pixel(f, 9, 20) & 0xFFFFFF, 0x000000u);
    // Inside: background with some dark ink of the text.
    int ink = 0;
    for (int y = 12; y < 28; ++y) {
        for (int x = 12; x < 48; ++x) ink += rendertest::channelDistance(pixel(f, x, y), 0xFFFFFFFF) > 100;
    }
    EXPECT_GT(ink, 10);

    // A second frame with nothing changed draws nothing; a new text draws again.
    EXPECT_FALSE(renderer.renderStage(*stage, W, H));
    field->setText("b");
    EXPECT_TRUE(renderer.renderStage(*stage, W, H));
}

namespace {
// A move while the button is held is a move like any other: the stage knows the button from its press.
InputEvent motion(int x, int y, bool /*held*/)
{
    return testsupport::mouseMotion(x, y);
}
} // namespace

TEST_F(StageTextTest, DraggingSelectsAndAClickPlacesTheCaret)
{
    auto field = inputField();
    field->setWidth(200);
    field->setText("abcd");
    // Press left of the text, drag past its end and below the field: everything is selected.
    send(motion(11, 15, false));
    send(button(true, 11, 15));
    send(motion(30, 15, true));
    send(motion(63, 40, true));
    EXPECT_EQ(field->selectionBeginIndex(), 0);
    EXPECT_EQ(field->selectionEndIndex(), 4);
    send(button(false, 63, 40));
    send(motion(12, 15, false)); // released: moving no longer selects
    EXPECT_EQ(field->selectionEndIndex(), 4);
    send(textInput("X"));
    EXPECT_EQ(field->text(), "X");

    // A click before the text puts the caret at the start.
    send(button(true, 11, 15));
    send(button(false, 11, 15));
    EXPECT_EQ(field->caretIndex(), 0);
    EXPECT_EQ(field->selectionBeginIndex(), field->selectionEndIndex());
}

TEST_F(StageTextTest, AFocusedFieldWithoutFrameShowsItsCaret)
{
    auto field = TextField::create();
    field->setDefaultTextFormat(TextFormat("DejaVu Sans", 12, 0x000000));
    field->setType(TextFieldType::INPUT);
    stage->addChild(field);
    EXPECT_FALSE(field->raster()); // empty and unfocused: nothing to draw
    stage->setFocus(field.get());
    auto caret = field->raster();
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->getPixel32(2, 4) >> 24, 0xFFu); // a 1-pixel bar at the gutter
    EXPECT_EQ(caret->getPixel32(3, 4) >> 24, 0u);
    stage->setFocus(nullptr);
    EXPECT_FALSE(field->raster());
}
