// The Cursor node: "off" hides and "on" shows the system pointer, each passing its value on through the output
// of the same index; an input the node does not have is logged.

#include "logic/hud/Cursor.h"

#include "HudFixture.h"
#include "platform/display/Mouse.h"

using namespace hudtest;
using logic::hud::Cursor;
using platform::display::Mouse;

TEST_F(HudTest, CursorOffHidesAndOnShowsThePointerAndPassesTheValueOn)
{
    auto cls = makeClass();
    auto cursor = addNode<Cursor>(*cls, Cursor::TYPE);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->inputs.size(), 2u);
    probe(*cls, *cursor);
    Mouse::show();
    struct Case {
        int input;
        int value;
        bool visible;
    };
    for (const Case& c : {Case{1, 3, false}, Case{1, 4, false}, Case{0, 5, true}, Case{1, -1, false}}) {
        SCOPED_TRACE(c.input);
        received().clear();
        cursor->evaluate(nullptr, c.value, c.input);
        EXPECT_EQ(Mouse::isVisible(), c.visible);
        EXPECT_EQ(received(), (std::vector<Received>{{c.value, c.input, 0}}));
    }
    testsupport::LogCapture log;
    cursor->evaluate(nullptr, 9, 2);
    EXPECT_TRUE(log.contains("Invalid index in Cursor:2"));
    EXPECT_FALSE(Mouse::isVisible()) << "an invalid index changes nothing";
    Mouse::show();
}
