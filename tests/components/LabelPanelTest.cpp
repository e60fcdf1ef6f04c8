// Labels (sizes, the shared format, redraw rules) and panels (background, clipping, content and raw children).

#include "components/KitFixture.h"
#include "components/Label.h"
#include "components/Panel.h"
#include "platform/display/Graphics.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace components;

namespace {

class LabelTest : public kittest::KitFixture { };
class PanelTest : public kittest::KitFixture { };

} // namespace

TEST_F(LabelTest, FixedAndAutomaticSizes)
{
    // No draw pass has run yet, so the height of 18 comes from construction, while the width of an
    // empty label is 0.
    auto empty = Label::create();
    EXPECT_EQ(empty->get_text(), "");
    EXPECT_EQ(empty->get_width(), 0);
    EXPECT_EQ(empty->get_height(), 18);
    auto fixed = Label::create(root.get(), 5, 5, "Whole text shown");
    auto grows = Label::create(root.get(), 5, 40, "ab", -1, true);
    Component::drawAll();
    EXPECT_EQ(empty->get_height(), 18);
    // Without auto-size the label never takes its width from the text: both the label and its text
    // field stay at 0, although the laid-out text is over 40 wide.
    EXPECT_EQ(fixed->get_width(), 0) << "never sized: width stays 0";
    EXPECT_GT(fixed->get_textField()->textWidth(), 40) << "the text is laid out whole";
    EXPECT_EQ(fixed->get_textField()->width(), 0);

    const double before = grows->get_width();
    EXPECT_GT(before, 0);
    grows->set_text("a much longer caption");
    Component::drawAll();
    EXPECT_GT(grows->get_width(), before);

    // An explicit size switches auto-size off. The width of 120 reaches the text field at the draw
    // pass, but the height of 40 does not last: drawing puts it back to 18.
    grows->setSize(120, 40);
    EXPECT_FALSE(grows->get_autoSize());
    Component::drawAll();
    EXPECT_EQ(grows->get_textField()->width(), 120);
    EXPECT_EQ(grows->get_height(), 18) << "a fixed-width label is one line high";
}

TEST_F(LabelTest, RedrawRules)
{
    auto label = Label::create(nullptr, 0, 0, "same");
    Component::drawAll();
    label->set_text("same");
    EXPECT_EQ(Component::queuedCount(), 0u) << "the same text queues nothing";
    // Switching auto-size on neither queues nor measures, so the width is still 0 here. Only the
    // text change below queues the label, and that draw pass measures it.
    label->set_autoSize(true);
    EXPECT_EQ(Component::queuedCount(), 0u) << "auto-size alone waits for another change";
    EXPECT_EQ(label->get_width(), 0);
    label->set_text("other");
    Component::drawAll();
    EXPECT_GT(label->get_width(), 0);
}

TEST_F(LabelTest, SharedFormatIsMadeOnceByTheFirstLabel)
{
    // Each case gives the size asked for by the first label and the size the second one ends up
    // with. The second always asks for 10 and never gets it: after a first size of 20 it has 20,
    // and after -1 or 0 it has the default of 13.
    struct Case {
        int firstSize;
        double expected;
    } cases[] = {{20, 20}, {-1, 13}, {0, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstSize);
        // The format is static, so it must be dropped for each case; otherwise the first label
        // would reuse the one left by an earlier test or case. The log capture starts before both
        // labels are made, so a second format would raise the count to 2.
        Label::format.reset();
        testsupport::LogCapture log;
        auto first = Label::create(nullptr, 0, 0, "a", c.firstSize);
        auto second = Label::create(nullptr, 0, 0, "b", 10);
        EXPECT_EQ(second->get_textField()->getTextFormat().size, c.expected);
        EXPECT_EQ(
            std::count_if(log.lines().begin(), log.lines().end(),
                          [](const std::string& l) { return l.find("Generate new TextFormat") != std::string::npos; }),
            1);
    }
    // Still the format made in the last case, since nothing resets it after the loop.
    EXPECT_EQ(Label::format->color, Style::LABEL_TEXT);
    EXPECT_EQ(Label::format->font, Style::get_fontName());
}

TEST_F(LabelTest, DeafToTheMouseUntilEnabled)
{
    auto label = Label::create(root.get(), 10, 10, "hit me");
    // The label now covers x 10 to 90 and y 10 to 28 on the stage, so (20, 15) lies inside it and
    // (95, 15) just beyond its right edge.
    label->setSize(80, 18);
    Component::drawAll();
    EXPECT_FALSE(label->mouseEnabled());
    EXPECT_FALSE(label->contains(stage->hitTarget(20, 15)));
    label->set_enabled(true);
    EXPECT_TRUE(label->contains(stage->hitTarget(20, 15))) << "the invisible area is the hit rectangle";
    EXPECT_FALSE(label->contains(stage->hitTarget(95, 15)));
}

TEST_F(PanelTest, BackgroundAndClip)
{
    // Created without a size or slices, so this checks the defaults: 100 by 100 with the medium
    // background. The scroll rectangle matches that size and does the clipping.
    auto panel = Panel::create(root.get());
    Component::drawAll();
    EXPECT_EQ(panel->get_width(), 100);
    EXPECT_EQ(panel->get_height(), 100);
    ASSERT_NE(panel->slicedRect, nullptr);
    EXPECT_EQ(panel->nineSlices, Style::medSlices);
    EXPECT_EQ(panel->slicedRect->width, 100);
    EXPECT_EQ(panel->getChildIndex(panel->slicedRect->tilemap.get()), 0) << "the background lies under the content";
    EXPECT_EQ(panel->getChildIndex(panel->content.get()), 1);
    ASSERT_TRUE(panel->scrollRect());
    EXPECT_TRUE(panel->scrollRect()->equals({0, 0, 100, 100}));

    // With null slices no background is built, which leaves the content clip as the only child.
    // Code that touches slicedRect has to allow for null.
    auto bare = Panel::create(root.get(), 0, 0, 50, 60, nullptr, false);
    Component::drawAll();
    EXPECT_EQ(bare->slicedRect, nullptr);
    EXPECT_EQ(bare->numChildren(), 1);
    EXPECT_TRUE(bare->scrollRect()->equals({0, 0, 50, 60}));
}

TEST_F(PanelTest, ChildrenGoIntoTheContentAndAreClipped)
{
    auto panel = Panel::create(root.get(), 10, 10);
    auto child = platform::display::Sprite::create();
    child->graphics()->beginFill(0xFF0000);
    child->graphics()->drawRect(0, 0, 20, 20);
    // The child sits at 150 inside a panel at 10, so on the stage it covers x 160 to 180 and y 20
    // to 40, with (170, 30) at its centre. The panel's default clip ends at stage x 110 and hides
    // it; widening the panel to 200 moves that edge to 210.
    child->setX(150);
    child->setY(10);
    panel->addChild(child);
    Component::drawAll();
    EXPECT_EQ(child->parent(), panel->content.get());
    EXPECT_EQ(child->stage(), stage.get()) << "content children get ordinary insertion";
    EXPECT_NE(stage->hitTarget(170, 30), child.get()) << "clipped away";
    panel->setSize(200, 100);
    Component::drawAll();
    EXPECT_EQ(stage->hitTarget(170, 30), child.get());

    // A raw child hangs on the panel itself, above the content, so moving the content clip leaves
    // its position alone.
    auto raw = platform::display::Sprite::create();
    panel->addRawChild(raw);
    EXPECT_EQ(raw->parent(), panel.get());
    EXPECT_EQ(panel->getChildIndex(raw.get()), panel->numChildren() - 1);
    panel->content->setX(30);
    EXPECT_EQ(raw->x(), 0);
}

TEST_F(PanelTest, StoredSettingsAndWhatTheyQueue)
{
    auto panel = Panel::create(nullptr);
    // Creation queues the panel, so it is drawn once here and again after each case. That way
    // every count belongs to a single setter. The shadow flag is the one setting that is stored
    // without queuing a redraw.
    Component::drawAll();
    struct Case {
        const char* what;
        std::function<void()> set;
        size_t queued;
    } cases[] = {
        {"color", [&] { panel->set_color(0xFF0000); }, 1},         {"shadow", [&] { panel->set_shadow(false); }, 0},
        {"gridSize", [&] { panel->set_gridSize(20); }, 1},         {"showGrid", [&] { panel->set_showGrid(true); }, 1},
        {"gridColor", [&] { panel->set_gridColor(0x123456); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_EQ(Component::queuedCount(), c.queued);
        Component::drawAll();
    }
    EXPECT_EQ(panel->get_color(), 0xFF0000);
    EXPECT_FALSE(panel->get_shadow());
}
