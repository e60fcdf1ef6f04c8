// The per-frame roll-over check under a still pointer: it walks the display list only when the pointer or the
// list changed since the last check, and still notices every object that came or went under the pointer.
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "support/SyntheticInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace platform::display;
using platform::events::MouseEvent;

namespace {

// A filled square that counts how often the hit test looks at its content.
class CountingSquare : public Sprite {
public:
    // Draws the square at its local origin and places it with setX and setY, so a test can later
    // move it under or away from the pointer without drawing again.
    static std::shared_ptr<CountingSquare> make(double x, double y, double side, int& looks)
    {
        auto square = std::make_shared<CountingSquare>(looks);
        square->graphics()->beginFill(0x336699);
        square->graphics()->drawRect(0, 0, side, side);
        square->graphics()->endFill();
        square->setX(x);
        square->setY(y);
        return square;
    }
    // Counts first and then returns the base class's answer, so counting doesn't alter which
    // object is hit.
    bool hitTestContent(double localX, double localY) const override
    {
        ++_looks;
        return Sprite::hitTestContent(localX, localY);
    }

    // Public because make_shared has to reach it; tests go through make, which also draws and
    // places the square.
    explicit CountingSquare(int& looks) : _looks(looks) { }

private:
    // Refers to the test's own counter, which must outlive the last hit test on the square. Being
    // a reference, it can be incremented from the const override, and several squares can share
    // one total.
    int& _looks;
};

} // namespace

TEST(HoverCheck, AnUnchangedFrameUnderAStillPointerWalksNothing)
{
    auto stage = Stage::create(200, 100);
    int looks = 0;
    std::vector<std::shared_ptr<CountingSquare>> squares;
    // Squares 8 wide stand 10 apart, leaving gaps of 2. The pointer at (22, 4) is over squares[2],
    // which spans x 20 to 28.
    for (int i = 0; i < 20; ++i) {
        squares.push_back(CountingSquare::make(i * 10, 0, 8, looks));
        stage->addChild(squares.back());
    }
    int overs = 0;
    squares[2]->addEventListener(MouseEvent::ROLL_OVER, [&](auto&) { ++overs; });
    // The motion event sends the roll-over by itself: the count is 1 before any frame has run.
    stage->handleInput(testsupport::mouseMotion(22, 4));
    EXPECT_EQ(overs, 1);
    long long now = 0;
    stage->enterFrame(now += 16); // the first frame after the move looks once
    const uint64_t walks = stage->hoverWalks();
    looks = 0;
    for (int frame = 0; frame < 5; ++frame) stage->enterFrame(now += 16);
    EXPECT_EQ(looks, 0) << "nothing moved: no hit test";
    EXPECT_EQ(stage->hoverWalks(), walks);

    // What changes under the pointer is still noticed at the next frame, by one walk.
    const struct {
        const char* change;
        std::function<void()> apply;
        // A running total for squares[2] alone, so the cases depend on their order. It stays at 1
        // when squares[5] arrives under the pointer, reaches 2 when squares[2] returns on top, and
        // 3 when its mouse input is enabled again.
        int expectedOvers;
    } cases[] = {
        {"the hovered square moves away", [&] { squares[2]->setX(120); }, 1},
        {"another square moves under the pointer", [&] { squares[5]->setX(20); }, 1},
        {"the hovered square comes back on top", [&] { squares[2]->setX(20), stage->addChild(squares[2]); }, 2},
        {"it turns deaf to the pointer", [&] { squares[2]->setMouseEnabled(false); }, 2},
        {"it hears again", [&] { squares[2]->setMouseEnabled(true); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        // Read after the change is applied, so the difference counts the walks of the next frame
        // alone.
        uint64_t before = stage->hoverWalks();
        stage->enterFrame(now += 16);
        EXPECT_EQ(stage->hoverWalks(), before + 1);
        EXPECT_EQ(overs, c.expectedOvers);
        stage->enterFrame(now += 16);
        EXPECT_EQ(stage->hoverWalks(), before + 1) << "and then no more";
    }
}

TEST(HoverCheck, EveryChangeOfThePointerOrWindowIsLookedAtOnceByTheNextFrame)
{
    auto stage = Stage::create(200, 100);
    int looks = 0;
    auto square = CountingSquare::make(20, 0, 8, looks);
    stage->addChild(square);
    int overs = 0;
    int outs = 0;
    square->addEventListener(MouseEvent::ROLL_OVER, [&](auto&) { ++overs; });
    square->addEventListener(MouseEvent::ROLL_OUT, [&](auto&) { ++outs; });
    stage->handleInput(testsupport::mouseMotion(22, 4));
    long long now = 0;
    stage->enterFrame(now += 16);
    // Uses up the look owed for the initial move, so each case starts from a settled state.
    stage->enterFrame(now += 16);

    const struct {
        const char* change;
        std::vector<platform::app::InputEvent> input;
        // Both expectations are running totals over the cases. The first three inputs keep the
        // pointer on the square and add nothing; leaving the window adds one roll-out and coming
        // back one roll-over, giving 2 and 1.
        int expectedOvers;
        int expectedOuts;
    } cases[] = {
        {"the pointer moves within the square", {testsupport::mouseMotion(23, 5)}, 1, 0},
        {"a click where it is", {testsupport::mouseButton(true, 23, 5), testsupport::mouseButton(false, 23, 5)}, 1, 0},
        {"the window is resized", {testsupport::windowSize(300, 150)}, 1, 0},
        {"the pointer leaves the window and comes back where it was",
         {testsupport::pointerLeftWindow(), platform::app::InputEvent::pointerEnteredWindow()},
         2,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        for (const auto& input : c.input) stage->handleInput(input);
        // Taken after the whole input sequence, so walks made while handling the events don't
        // count. A case with two events still owes the next frame one walk.
        uint64_t before = stage->hoverWalks();
        stage->enterFrame(now += 16);
        EXPECT_EQ(stage->hoverWalks(), before + 1);
        EXPECT_EQ(overs, c.expectedOvers);
        EXPECT_EQ(outs, c.expectedOuts);
        // Cleared after the frame that looks, so the final check covers the idle frame alone.
        looks = 0;
        stage->enterFrame(now += 16);
        EXPECT_EQ(stage->hoverWalks(), before + 1) << "and then no more";
        EXPECT_EQ(looks, 0);
    }
}
