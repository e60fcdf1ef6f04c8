// Frame stepping, holding, cloning and tile geometry of one animation.

#include "assets/Animation.h"

#include "platform/display/BitmapData.h"
#include "platform/display/Tileset.h"

#include <gtest/gtest.h>

using assets::Animation;
using assets::AnimationPtr;
using platform::geom::Point;

namespace {

// Exercises how an animation's frame index moves and how its frame data is shared and edited. The
// helper gives frame i the offset (i, 0), so an offset's x tells which original frame is left
// after a deletion. Its closing reset puts the index at -1 and the loop count at 0, so the first
// step shows frame 0; most tests build on that start.
AnimationPtr withFrames(int frames, bool loop)
{
    auto animation = Animation::create("walk");
    for (int i = 0; i < frames; ++i) animation->get_data()->frameOffsets.emplace_back(i, 0);
    animation->set_loop(loop);
    animation->reset();
    return animation;
}

TEST(Animation, ANewAnimationHasSteppedOnce)
{
    // The id counter is static and is set back so that the ids below are 1 and 2 whatever ran
    // earlier.
    Animation::ids = 0;
    auto first = Animation::create("a");
    auto second = Animation::create("b", 2);
    EXPECT_EQ(first->id, 1);
    EXPECT_EQ(second->id, 2);
    EXPECT_EQ(first->get_currentFrame(), 0);
    // Creation steps once while the frame list is still empty. That step already runs past the
    // end, so it counts as a loop and leaves the index at 0.
    EXPECT_EQ(first->get_loops(), 1);
    EXPECT_FALSE(first->get_done());
    EXPECT_FALSE(first->get_running());
    EXPECT_EQ(first->get_goToState(), Animation::STATE_NONE);
    EXPECT_EQ(first->get_data()->get_delay(), 5);
    EXPECT_EQ(second->get_data()->get_delay(), 2);
    EXPECT_EQ(first->get_name(), "a");
}

TEST(Animation, StepRule)
{
    struct Case {
        const char* name;
        int frames;
        bool loop;
        std::vector<int> steps; // the argument of each step
        std::vector<int> expected;
        int loops;
        bool done;
    };
    // A step past the end lands on frame 0 and adds one loop, with no remainder carried: from 0, a
    // step of 5 over three frames gives 0, not 2. A step below 0 goes to the last frame and counts
    // no loop. One frame played once is done on its first step with no loop counted, while an
    // empty list is never done here.
    const Case cases[] = {
        {"three once", 3, false, {1, 1, 1, 1}, {0, 1, 2, 0}, 1, true},
        {"three looping", 3, true, {1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 0, 1, 2, 0}, 2, false},
        {"one once", 1, false, {1}, {0}, 0, true},
        {"back past 0", 3, false, {1, -1}, {0, 2}, 0, false},
        {"overshoot lands on 0", 3, true, {1, 5}, {0, 0}, 1, false},
        {"empty", 0, true, {1, 1}, {0, 0}, 2, false},
        {"empty once", 0, false, {1}, {0}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto animation = withFrames(c.frames, c.loop);
        std::vector<int> seen;
        for (int frames : c.steps) seen.push_back(animation->step(frames));
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(animation->get_loops(), c.loops);
        EXPECT_EQ(animation->get_done(), c.done);
    }
}

TEST(Animation, StepCallbackSeesEveryNewFrame)
{
    auto animation = withFrames(2, true);
    std::vector<int> seen;
    // Set after the helper's reset, so the step made during creation is not recorded. The third
    // call shows that the wrap to frame 0 is reported too.
    animation->set_stepCallBack([&](int frame) { seen.push_back(frame); });
    animation->step();
    animation->step();
    animation->step();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 0}));
}

TEST(Animation, GoToHoldsAFrame)
{
    struct Case {
        int frames;
        int frame;
        int expected;
    };
    // goTo counts frames from 1 and caps at the frame count: 2 gives index 1, and 99 over three
    // frames gives 2. Zero and negative numbers give index 0. With no frames, 1 is capped to 0 and
    // ends at -1.
    const Case cases[] = {{3, 0, 0}, {3, 1, 0}, {3, 2, 1}, {3, 99, 2}, {3, -4, 0}, {0, 1, -1}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, goTo " << c.frame);
        auto animation = withFrames(c.frames, false);
        animation->set_running(true);
        animation->goTo(c.frame);
        EXPECT_EQ(animation->get_currentFrame(), c.expected);
        EXPECT_EQ(animation->get_goToState(), Animation::STATE_PENDING);
        EXPECT_TRUE(animation->get_running());
    }
}

TEST(Animation, DeleteFrameAtTheCurrentIndex)
{
    auto afterReset = withFrames(3, false);
    afterReset->deleteFrame(); // index -1: the last frame
    ASSERT_EQ(afterReset->get_data()->frameOffsets.size(), 2u);
    EXPECT_EQ(afterReset->get_data()->frameOffsets[1].x, 1);

    auto middle = withFrames(3, false);
    middle->step();
    middle->step(); // frame 1
    middle->deleteFrame();
    ASSERT_EQ(middle->get_data()->frameOffsets.size(), 2u);
    // Removing x = 1 leaves 0 and 2, so the unchanged index 1 now points at what was the third
    // frame.
    EXPECT_EQ(middle->get_data()->frameOffsets[1].x, 2);
    EXPECT_EQ(middle->get_currentFrame(), 1) << "the index stays";

    auto past = withFrames(2, true);
    past->step();
    past->step(); // frame 1
    // Shortens the list behind the animation's back: the index stays 1 while one frame is left.
    past->get_data()->frameOffsets.pop_back();
    past->deleteFrame(); // index past the end: nothing
    EXPECT_EQ(past->get_data()->frameOffsets.size(), 1u);
}

TEST(Animation, CurrentFrameOffsetAndRectIndex)
{
    auto animation = withFrames(2, false);
    animation->get_data()->geometryBuffer = {7, 9};
    // At index -1 there is no frame to take an offset from, so the result is empty, whereas the
    // rectangle index falls back to the first entry.
    EXPECT_FALSE(animation->currentFrameOffset().has_value());
    EXPECT_EQ(animation->get_currentRectIndex(), 7) << "before the first step: frame 0's";
    animation->step();
    animation->step();
    EXPECT_EQ(animation->get_currentRectIndex(), 9);
    EXPECT_EQ(animation->currentFrameOffset()->x, 1);
    animation->get_data()->geometryBuffer.clear();
    // With no geometry built the answer is 0, not a read past the buffer.
    EXPECT_EQ(animation->get_currentRectIndex(), 0);
}

TEST(Animation, ClonesShareFramesButPlayOnTheirOwn)
{
    auto source = withFrames(3, true);
    // Priority and running are given values unlike a new animation's, so the checks below show
    // that neither is copied, while looping is.
    source->priority = 4;
    source->set_running(true);
    auto clone = source->clone();
    auto other = source->clone();
    EXPECT_EQ(clone->get_data(), source->get_data());
    EXPECT_TRUE(clone->get_loop());
    EXPECT_EQ(clone->priority, 0);
    EXPECT_FALSE(clone->get_running());
    EXPECT_EQ(clone->get_currentFrame(), 0);
    EXPECT_NE(clone->id, source->id);
    // Adds to the shared list, so the source and the other clone have four frames as well.
    clone->addFrame();
    EXPECT_EQ(source->get_data()->frameOffsets.size(), 4u);
    EXPECT_EQ(other->get_data()->frameOffsets.size(), 4u);
    clone->step();
    clone->step();
    EXPECT_EQ(clone->get_currentFrame(), 2);
    EXPECT_EQ(other->get_currentFrame(), 0);
    // The source was never stepped after its reset; stepping a clone leaves its index alone.
    EXPECT_EQ(source->get_currentFrame(), -1);
}

TEST(Animation, GeometrySharesARectangleForFramesInOneCell)
{
    auto atlas = platform::display::BitmapData::create(64, 64);
    auto tileset = platform::display::Tileset::create(atlas);
    // Takes rectangle 0, so the ones made for frames start at 1.
    tileset->addRect({0, 0, 64, 64});
    auto animation = Animation::create("a");
    animation->get_data()->frameOffsets = {Point(1, 0), Point(1, 0), Point(0, 1)};
    animation->updateGeometry(*tileset, 32, 32);
    // Offsets count cells, not pixels: (0, 1) becomes the rectangle at (0, 32). The repeated (1,
    // 0) finds rectangle 1 again, so three frames add only two rectangles.
    EXPECT_EQ(animation->get_data()->geometryBuffer, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(tileset->numRects(), 3);
    EXPECT_EQ(*tileset->getRect(2), platform::geom::Rectangle(0, 32, 32, 32));
    // A shorter list later keeps the entries beyond it.
    animation->get_data()->frameOffsets = {Point(0, 1)};
    animation->updateGeometry(*tileset, 32, 32);
    // Entry 0 takes rectangle 2, already made for that cell; the buffer is not cut to the new
    // length.
    EXPECT_EQ(animation->get_data()->geometryBuffer, (std::vector<int>{2, 1, 2}));
}

} // namespace
