// The Bar node: its palette look, the fill and the clamped output of each signal, the saved value shown again in
// the editor, colour setters that repaint at once, and a maximum of 0.

#include "logic/hud/Bar.h"

#include "HudFixture.h"
#include "app/Builder.h"

using namespace hudtest;
using logic::hud::Bar;

namespace {

// Puts a Bar on screen without placing an entity: the level is opened before the node joins its
// class, and a node added while a level is open gets its component at once. Tests that need an
// entity id in the output place one themselves.
class BarNode : public HudTest {
protected:
    std::shared_ptr<Bar> shownBar(std::shared_ptr<core::EntityClass>& cls, const Value* data = nullptr)
    {
        // A second call in the same test, as in the loop over maximums, reuses the open level.
        if (!current()) openLevel();
        cls = makeClass();
        return addNode<Bar>(*cls, Bar::TYPE, data);
    }
};

} // namespace

TEST_F(BarNode, FromThePaletteItIsHalfFullInTwoRandomColoursAndCoversOneHundredByFifteen)
{
    std::shared_ptr<core::EntityClass> cls;
    auto bar = shownBar(cls);
    ASSERT_TRUE(onScreen(*bar));
    EXPECT_EQ(bar->get_val(), 5);
    EXPECT_EQ(bar->get_max(), 10);
    EXPECT_EQ(bar->get_frameColor() >> 24, 0xFFu);
    EXPECT_EQ(bar->get_barColor() >> 24, 0xFFu);
    auto& widget = *bar->bar();
    // The colours are random, so the widget is compared with the node and not with constants. The
    // node's colour carries an alpha byte, which the mask drops because the widget holds 24 bits.
    EXPECT_EQ(widget.frameColor, int(bar->get_frameColor() & 0xFFFFFF));
    EXPECT_EQ(widget.barColor, int(bar->get_barColor() & 0xFFFFFF));
    EXPECT_DOUBLE_EQ(widget.bar()->scaleX(), 0.5);
    EXPECT_EQ(widget.x(), 0);
    EXPECT_EQ(widget.y(), 0);
    // The product is the size on screen, however the widget divides it between width and scale.
    EXPECT_DOUBLE_EQ(widget.width() * widget.scaleX(), 100);
    EXPECT_DOUBLE_EQ(widget.height() * widget.scaleY(), 15);
}

TEST_F(BarNode, EachSignalFillsValueOverMaxAndPassesOnTheClampedValue)
{
    std::shared_ptr<core::EntityClass> cls;
    auto bar = shownBar(cls);
    probe(*cls, *bar);
    auto hero = place(cls, 3);
    struct Case {
        int signal;
        double fill;
        int out;
    };
    // With the palette maximum of 10, 7 fills 7/10, -3 is raised to 0, and 25 is cut to 10, which
    // fills the bar; 10 is the upper edge itself.
    const Case cases[] = {{7, 0.7, 7}, {-3, 0.0, 0}, {25, 1.0, 10}, {10, 1.0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        // The list is shared by all probes and keeps growing, so the previous case's entry has to
        // go before the exact comparison.
        received().clear();
        bar->evaluate(hero, c.signal, 0);
        EXPECT_DOUBLE_EQ(bar->bar()->bar()->scaleX(), c.fill);
        EXPECT_EQ(received(), (std::vector<Received>{{c.out, 0, 3}}));
        EXPECT_EQ(bar->get_val(), 5) << "the saved value is not changed";
    }
}

TEST_F(BarNode, ReturningToTheEditorShowsTheSavedValueAgain)
{
    std::shared_ptr<core::EntityClass> cls;
    auto bar = shownBar(cls);
    auto hero = place(cls, 1);
    logic::Node::resetAll(false);
    bar->evaluate(hero, 2, 0);
    EXPECT_DOUBLE_EQ(bar->bar()->bar()->scaleX(), 0.2);
    logic::Node::resetAll(false);
    EXPECT_DOUBLE_EQ(bar->bar()->bar()->scaleX(), 0.2) << "a reset for play keeps the shown value";
    // The fill is still 2/10 from the signal; the editor reset brings back the saved 5/10.
    app::Builder::mode = app::Builder::BUILD_MODE;
    logic::Node::resetAll(true);
    EXPECT_DOUBLE_EQ(bar->bar()->bar()->scaleX(), 0.5);
}

TEST_F(BarNode, AColourSetThroughItsSetterRepaintsAtOnce)
{
    std::shared_ptr<core::EntityClass> cls;
    auto bar = shownBar(cls);
    // Lets drawing left over from the node's creation finish, so the clean flag and empty queue
    // below are due to the setters.
    frames(1);
    bar->set_barColor(0xFF00AA00);
    bar->set_frameColor(0x112233);
    EXPECT_EQ(bar->bar()->barColor, 0x00AA00);
    EXPECT_EQ(bar->bar()->frameColor, 0x112233);
    EXPECT_FALSE(bar->bar()->drawDirty) << "drawn in the setter, not left for the next pass";
    EXPECT_EQ(components::Component::queuedCount(), 0u);
}

TEST_F(BarNode, AMaximumOfZeroOrBelowDrawsAnEmptyBar)
{
    std::shared_ptr<core::EntityClass> cls;
    for (int max : {0, -4}) {
        SCOPED_TRACE(max);
        Value stored = record(Bar::TYPE, "m" + std::to_string(-max), 1, 1, {{"val", 5}, {"max", max}});
        auto bar = shownBar(cls, &stored);
        probe(*cls, *bar);
        EXPECT_DOUBLE_EQ(bar->bar()->bar()->scaleX(), 0);
        received().clear();
        bar->evaluate(nullptr, 3, 0);
        EXPECT_DOUBLE_EQ(bar->bar()->bar()->scaleX(), 0);
        // For a maximum of -4 the output is min(3, -4) = -4, so the maximum wins over the lower
        // limit of 0. The last 0 is what the probe records for a null entity.
        EXPECT_EQ(received(), (std::vector<Received>{{std::min(3, max), 0, 0}}));
    }
}

TEST_F(BarNode, ASignalWithoutAComponentIsStillPassedOnClamped)
{
    // No level is open here, so the node has no component and the clamping must come from the
    // node's own values: 40 becomes 10 and -1 becomes 0.
    auto cls = makeClass();
    auto bar = addNode<Bar>(*cls, Bar::TYPE);
    ASSERT_EQ(bar->get_comp(), nullptr);
    probe(*cls, *bar);
    bar->evaluate(nullptr, 40, 0);
    bar->evaluate(nullptr, -1, 0);
    EXPECT_EQ(received(), (std::vector<Received>{{10, 0, 0}, {0, 0, 0}}));
}
