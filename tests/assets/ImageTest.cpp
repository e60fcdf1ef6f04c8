// The entity image: bounds, the animation tick and its priorities, placement, cloning, frame edits through the
// image, and the random default picture.

#include "assets/Image.h"

#include "AssetFakes.h"
#include "SheetHelpers.h"
#include "app/Builder.h"
#include "app/Grid.h"
#include "events/EntityClassEvent.h"
#include "platform/runtime/Random.h"
#include "support/LogCapture.h"
#include "ui/imageeditor/ColorPicker.h"

#include <gtest/gtest.h>

using assets::Animation;
using assets::AnimationPtr;
using assets::Image;
using assets::ImagePtr;
using assettest::imageWith;
using assettest::pattern;
using platform::display::BitmapData;
using platform::events::Event;
using platform::events::Listener;
using platform::geom::Point;
using platform::geom::Rectangle;

namespace {

// Grid size and builder mode are static values that outlive a single test, so the fixture sets
// both before a test and puts them back to 0 afterwards. A test that changes either one, as the
// priority and default picture tests do, needs no cleanup of its own.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Placement results depend on this cell size: the expected positions further down are
        // worked out from cells of 32 pixels and half cells of 16.
        app::Grid::set_size(32);
        // Build mode lets a selection replace a running animation whatever its priority. Tests
        // that switch between playing animations rely on that; the priority test sets play mode
        // itself.
        app::Builder::mode = app::Builder::BUILD_MODE;
    }
    void TearDown() override
    {
        app::Grid::set_size(0);
        app::Builder::mode = 0;
    }
};

// A playing animation of `frames` frames and `delay`, selected on the image.
AnimationPtr playing(Image& image, const std::string& name, int frames, int delay, bool loop, int priority = 0,
                     std::function<void()> done = nullptr, bool revert = true)
{
    auto animation = Animation::create(name, delay);
    // Each frame gets its own column in row 0, and the frame count is simply the length of this
    // list. With frames at 0 the animation would have nothing to show.
    for (int i = 0; i < frames; ++i) animation->get_data()->frameOffsets.emplace_back(i, 0);
    // The selection below looks the animation up by name, so it has to be in the image first.
    image.insertAnimation(animation);
    EXPECT_TRUE(image.selectAnimation(name, priority, loop, std::move(done), revert));
    // Running is switched on last, once the animation is current, so the caller's first tick finds
    // it playing.
    animation->set_running(true);
    return animation;
}

// Writes one character per tick: the frame number that stepAnimation returned, or a dot when it
// returned nothing. "0..1" therefore means four ticks with a step on the first and the fourth.
// Frame numbers must stay below 10, or the positions in the string no longer match the ticks.
std::string ticks(Image& image, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        auto frame = image.stepAnimation();
        out += frame ? std::to_string(*frame) : ".";
    }
    return out;
}

// Before cacheBounds has run, the bounds are simply the whole bitmap, while the centre and radius
// are still zero. Code that needs a real centre or radius has to call cacheBounds first.
TEST_F(ImageTest, ANewImage)
{
    auto image = Image::create(BitmapData::create(32, 32));
    EXPECT_EQ(image->bounds, Rectangle(0, 0, 32, 32));
    EXPECT_EQ(image->boundCenter, Point(0, 0));
    EXPECT_EQ(image->boundRadius, 0);
    EXPECT_EQ(image->version, 0);
    EXPECT_FALSE(image->get_animating());
    EXPECT_NE(image->debugContainer, nullptr);
    EXPECT_EQ(image->get_spriteSheet(), nullptr);
}

// The bounds are the smallest rectangle around all pixels whose alpha is not zero; the colour of a
// fully transparent pixel plays no part. Each case runs on a fresh 32 by 32 bitmap.
TEST_F(ImageTest, CacheBounds)
{
    struct Case {
        const char* name;
        Rectangle opaque; // filled with an opaque colour on a transparent picture
        uint32_t background;
        Rectangle bounds;
        Point center;
        int radius;
    };
    // The centre is the corner plus half the size in whole numbers: for the odd sizes 3 + 7/2 = 6
    // and 5 + 9/2 = 9. The expected radii fit half the longer side less one, with a floor of 1:
    // 24/2 - 1 = 11, 32/2 - 1 = 15, 9/2 - 1 = 3, and 1 for a single pixel or an empty picture.
    const Case cases[] = {
        {"block", {4, 8, 24, 16}, 0, {4, 8, 24, 16}, {16, 16}, 11},
        {"nothing visible", {}, 0, {0, 0, 0, 0}, {0, 0}, 1},
        {"transparent white counts as nothing", {}, 0x00FFFFFF, {0, 0, 0, 0}, {0, 0}, 1},
        {"one pixel", {31, 0, 1, 1}, 0x00FFFFFF, {31, 0, 1, 1}, {31, 0}, 1},
        {"whole", {0, 0, 32, 32}, 0, {0, 0, 32, 32}, {16, 16}, 15},
        {"odd sizes", {3, 5, 7, 9}, 0, {3, 5, 7, 9}, {6, 9}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = BitmapData::create(32, 32, true, c.background);
        // An empty rectangle paints nothing, so the cases without an opaque part keep only their
        // transparent background.
        bitmap->fillRect(c.opaque, 0xFF102030);
        auto image = Image::create(bitmap);
        int events = 0;
        // The listener goes on before the call, because the event is sent from within cacheBounds.
        // One event is expected even when the result is empty or equals the bounds the image
        // already had, as in the whole case.
        image->addEventListener(events::EntityClassEvent::BITMAP_BOUNDS_CHANGED,
                                Listener::function([&](Event&) { ++events; }));
        testsupport::LogCapture logs;
        image->cacheBounds();
        EXPECT_EQ(image->bounds, c.bounds);
        EXPECT_EQ(image->boundCenter, c.center);
        EXPECT_EQ(image->boundRadius, c.radius);
        EXPECT_EQ(events, 1);
        EXPECT_TRUE(logs.contains("=== CACHE IMAGE BOUNDS ==="));
        EXPECT_TRUE(logs.contains("prev: 32,32"));
    }
    // A barely visible pixel counts.
    auto faint = BitmapData::create(32, 32, true, 0);
    // Alpha 1 out of 255 is the lowest value that is not fully transparent, so this pins the
    // threshold at above zero.
    faint->setPixel32(10, 20, 0x01000000);
    auto image = Image::create(faint);
    image->cacheBounds();
    EXPECT_EQ(image->bounds, Rectangle(10, 20, 1, 1));
}

// The order is that of the names folded to lower case: the underscore (95) sorts before "a" (97),
// and "A" comes before "a2" as its prefix. Plain byte order would put "A" ahead of "_x", and
// folding to upper case would put "_x" last.
TEST_F(ImageTest, AnimationNamesIgnoreLetterCase)
{
    auto image = imageWith(pattern(4, 4, 0), {{"b", 1}, {"A", 1}, {"c", 1}, {"a2", 0}, {"_x", 0}});
    EXPECT_EQ(image->get_animationNames(), (std::vector<std::string>{"_x", "A", "a2", "b", "c"}));
    EXPECT_TRUE(Image::create(BitmapData::create(1, 1))->get_animationNames().empty());
}

// The first tick after a selection steps at once, and a delay of n then leaves n idle ticks
// between steps. With delay 2 a step comes every third tick, giving "0..1..2..0". A one-frame
// animation that does not loop gives 0 for its only frame and 0 again for its completion tick,
// then nothing.
TEST_F(ImageTest, TickTiming)
{
    struct Case {
        int delay;
        int frames;
        bool loop;
        const char* expected; // per tick: the frame returned, "." for none
    };
    const Case cases[] = {
        {0, 3, true, "0120120"},    {2, 3, true, "0..1..2..0"}, {3, 2, true, "0...1...0"},
        {1, 3, false, "0.1.2.0.."}, // the last frame, then the completion tick (0), then nothing
        {0, 1, false, "00..."},     {-2, 3, true, "01201"}, // a negative delay steps every tick
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        auto image = Image::create(BitmapData::create(4, 4));
        // Revert is off, so the finished animation stays current and the trailing dots come from
        // an image that still has one.
        playing(*image, "a", c.frames, c.delay, c.loop, 0, nullptr, false);
        EXPECT_EQ(ticks(*image, int(std::strlen(c.expected))), c.expected);
    }
}

// The tick counts against the delay of the animation current now, read from its shared frame record: a switch
// to an animation of another delay, and a delay edited through a clone while it plays, count from that tick on.
TEST_F(ImageTest, TheTickFollowsTheCurrentDelay)
{
    auto image = Image::create(BitmapData::create(4, 4));
    playing(*image, "fast", 3, 0, true);
    EXPECT_EQ(ticks(*image, 3), "012");
    // The switch starts a fresh count: the slow animation shows frame 0 on the very next tick and
    // only then waits its two ticks.
    auto slow = playing(*image, "slow", 3, 2, true);
    EXPECT_EQ(ticks(*image, 4), "0..1");
    // A cloned animation shares the frame record of its source, so the edit through the clone
    // changes the delay of the one that plays. The last tick showed frame 1, and with delay 0 the
    // next three give 2, 0 and 1.
    auto edited = slow->clone();
    edited->get_data()->set_delay(0);
    EXPECT_EQ(ticks(*image, 3), "201");
    // Dropped, its delay changed, and selected again: the same animation object, counted afresh.
    image->revert();
    EXPECT_EQ(ticks(*image, 2), "..");
    slow->get_data()->set_delay(1);
    // Dropping the animation does not remove it from the image, so it can be found by name again.
    // The new delay of 1 gives one idle tick between steps: "0.1.".
    ASSERT_TRUE(image->selectAnimation(std::string("slow"), 0, true, nullptr));
    slow->set_running(true);
    EXPECT_EQ(ticks(*image, 4), "0.1.");
}

// Clones playing one class's animation count against its shared delay: an edit, down or up, reaches every one
// of them on its next tick, wherever each is in its count, and one that starts later; an image that went, or
// whose animation took a frame record of its own, no longer follows the edits.
TEST_F(ImageTest, ADelayEditReachesEveryCloneOnItsNextTick)
{
    auto master = Image::create(BitmapData::create(4, 4));
    auto walk = Animation::create("walk", 3);
    for (int i = 0; i < 4; ++i) walk->get_data()->frameOffsets.emplace_back(i, 0);
    master->insertAnimation(walk);
    std::vector<ImagePtr> images;
    for (int i = 0; i < 5; ++i) {
        // Each clone gets its own animation object with its own running state, while all of them
        // point at the one frame record that walk holds.
        images.push_back(master->clone());
        ASSERT_TRUE(images.back()->selectAnimation(std::string("walk"), 0, true, nullptr));
        images.back()->get_currentAnimation()->set_running(true);
    }
    // Counts of 2, 1 and 0 since the last frame; the fourth stopped, the fifth gone.
    EXPECT_EQ(ticks(*images[0], 3), "0..");
    EXPECT_EQ(ticks(*images[1], 2), "0.");
    EXPECT_EQ(ticks(*images[2], 1), "0");
    images[3]->get_currentAnimation()->set_running(false);
    images[4].reset();
    assets::AnimationData& shared = *images[1]->get_currentAnimation()->get_data();
    // The rest of the test depends on this being the same object and not an equal copy. The
    // reference stays valid after a clone is gone, since walk keeps the record alive.
    ASSERT_EQ(&shared, walk->get_data().get());

    // A step is due once the count has reached the delay. Images 0 and 1, with counts 2 and 1,
    // have reached the new delay of 1 and step on their next tick; image 2, at count 0, first
    // waits one tick.
    shared.set_delay(1);
    EXPECT_EQ(ticks(*images[0], 2), "1.");
    EXPECT_EQ(ticks(*images[1], 2), "1.");
    EXPECT_EQ(ticks(*images[2], 2), ".1");
    // The late starter has not stepped yet, so its first tick shows frame 0 and the shared delay
    // of 1 applies after that.
    images[3]->get_currentAnimation()->set_running(true);
    EXPECT_EQ(ticks(*images[3], 3), "0.1");

    // The count already made is kept when the delay goes up. Images 0 and 1 have waited one tick
    // and need three more of the four; images 2 and 3 have just stepped and need all four.
    walk->get_data()->set_delay(4); // through the master's animation, which plays nowhere
    EXPECT_EQ(ticks(*images[0], 4), "...2");
    EXPECT_EQ(ticks(*images[1], 4), "...2");
    EXPECT_EQ(ticks(*images[2], 5), "....2");
    EXPECT_EQ(ticks(*images[3], 5), "....2");

    // Copying the record freezes the delay of 4 into the copy. Image 2 reads the copy from here
    // on, so the change of the shared delay to 0 reaches images 0 and 3 but not image 2.
    auto own = std::make_shared<assets::AnimationData>(shared);
    images[2]->get_currentAnimation()->set_data(own);
    shared.set_delay(0);
    EXPECT_EQ(ticks(*images[0], 2), "30");
    EXPECT_EQ(ticks(*images[2], 5), "....3") << "its own copy keeps delay 4";
    own->set_delay(0);
    EXPECT_EQ(ticks(*images[2], 2), "01");
    EXPECT_EQ(ticks(*images[3], 2), "30");
}

// The counter goes on through a stop, a held frame and a delay edit, whichever way the tick goes meanwhile: a
// restart steps at once when the count has passed the delay, and counts on from where it is otherwise.
TEST_F(ImageTest, TheCountGoesOnWhileTheTickChangesItsWay)
{
    auto image = Image::create(BitmapData::create(4, 4));
    auto animation = playing(*image, "a", 3, 2, true);
    EXPECT_EQ(ticks(*image, 5), "0..1.");
    EXPECT_EQ(image->get_skipped(), 1);
    animation->set_running(false);
    // Three stopped ticks raise the count from 1 to 4. That is past the delay of 2, so the restart
    // below shows frame 2 on its first tick and then falls back into the usual rhythm.
    EXPECT_EQ(ticks(*image, 3), "...");
    EXPECT_EQ(image->get_skipped(), 4);
    animation->set_running(true);
    EXPECT_EQ(image->get_skipped(), 4);
    EXPECT_EQ(ticks(*image, 4), "2..0");

    animation->set_running(false);
    // The step to frame 0 cleared the count, and one stopped tick makes it 1. Against the new
    // delay of 5, four more idle ticks are needed before frame 1 shows.
    animation->get_data()->set_delay(5);
    EXPECT_EQ(ticks(*image, 1), ".");
    animation->set_running(true);
    EXPECT_EQ(image->get_skipped(), 1);
    EXPECT_EQ(ticks(*image, 5), "....1");

    // Setting and clearing a step callback leaves the count alone: it stands at 3 when the
    // callback goes, so two more idle ticks bring it to 5 and the next one shows frame 2.
    animation->set_stepCallBack([](int) {});
    EXPECT_EQ(ticks(*image, 3), "...");
    EXPECT_EQ(image->get_skipped(), 3);
    animation->set_stepCallBack(nullptr);
    EXPECT_EQ(ticks(*image, 3), "..2");

    // The loop flag changed while it plays: cleared, it ends on its last frame; set, it wraps.
    auto once = playing(*image, "once", 3, 0, true, 0, nullptr, false);
    EXPECT_EQ(ticks(*image, 2), "01");
    // The flag is cleared while frame 1 shows. Frame 2 is then treated as the end, the 0 after it
    // is the completion tick, and the animation stops.
    once->set_loop(false);
    EXPECT_EQ(ticks(*image, 4), "20..");
    EXPECT_TRUE(once->get_done());
    auto again = playing(*image, "again", 3, 0, false, 0, nullptr, false);
    EXPECT_EQ(ticks(*image, 1), "0");
    // Set in time, before the last frame, the flag turns the end into a wrap: 1, 2, 0, 1, 2 passes
    // the end once, hence one loop counted.
    again->set_loop(true);
    EXPECT_EQ(ticks(*image, 5), "12012");
    EXPECT_EQ(again->get_loops(), 1);
}

// goTo takes a frame number counted from 1, so goTo(2) holds index 1. A held frame is still
// returned at the pace of the delay, every second tick here, although the animation is not
// running. Clearing the state lets go of it, and with running off nothing is returned at all.
TEST_F(ImageTest, AHeldFrameNeverAdvances)
{
    auto image = Image::create(BitmapData::create(4, 4));
    auto animation = playing(*image, "a", 3, 1, true);
    animation->set_running(false);
    animation->goTo(2);
    EXPECT_EQ(ticks(*image, 6), "1.1.1.");
    animation->set_goToState(Animation::STATE_NONE);
    EXPECT_EQ(ticks(*image, 4), "....") << "not running, not held";
}

// In play mode a running animation gives way only to a request of equal or higher priority: with 5
// playing, 3 is refused while 5 and 9 get through. In build mode priorities are not compared, so
// even 3 replaces it.
TEST_F(ImageTest, PrioritiesInPlayAndBuildMode)
{
    struct Case {
        int mode;
        int requested;
        const char* current; // the animation current afterwards
    };
    const Case cases[] = {{app::Builder::PLAY_MODE, 3, "high"},
                          {app::Builder::PLAY_MODE, 5, "low"},
                          {app::Builder::PLAY_MODE, 9, "low"},
                          {app::Builder::BUILD_MODE, 3, "low"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.requested);
        app::Builder::mode = c.mode;
        auto image = Image::create(BitmapData::create(4, 4));
        auto high = playing(*image, "high", 3, 0, true, 5);
        auto low = Animation::create("low");
        low->get_data()->frameOffsets.emplace_back(0, 0);
        image->insertAnimation(low);
        // The result is true even when a stronger animation kept its place. It tells that the
        // request was valid, not that the animation is now current, so a caller who needs to know
        // has to look at the current animation.
        EXPECT_TRUE(image->selectAnimation(std::string("low"), c.requested, true, nullptr));
        EXPECT_EQ(image->get_currentAnimation()->get_name(), c.current);
        if (std::string(c.current) == "low") {
            EXPECT_FALSE(high->get_running()) << "the replaced animation was reset";
            EXPECT_EQ(high->get_currentFrame(), -1);
            // The priority is stored on the animation by the selection, which is what a later
            // request is measured against.
            EXPECT_EQ(low->priority, c.requested);
        }
    }
    // A stopped animation of higher priority does not protect itself.
    app::Builder::mode = app::Builder::PLAY_MODE;
    auto image = Image::create(BitmapData::create(4, 4));
    auto high = playing(*image, "high", 3, 0, true, 5);
    high->set_running(false);
    image->insertAnimation(Animation::create("low"));
    image->selectAnimation(std::string("low"), 1, true, nullptr);
    EXPECT_EQ(image->get_currentAnimation()->get_name(), "low");
}

// An unknown name returns false but is not harmless to what was playing: the old animation is
// reset and dropped before the name is looked up. Passing no name is the regular way to deselect
// and returns true.
TEST_F(ImageTest, SelectingUnknownOrNoAnimation)
{
    testsupport::LogCapture logs;
    auto image = Image::create(BitmapData::create(4, 4));
    auto a = playing(*image, "a", 2, 0, true);
    EXPECT_FALSE(image->selectAnimation(std::string("nope"), 0, true, nullptr));
    EXPECT_TRUE(logs.contains("ERROR: unable to select animation: 'nope'"));
    EXPECT_EQ(image->get_currentAnimation(), nullptr);
    EXPECT_FALSE(a->get_running()) << "reset before the lookup failed";
    playing(*image, "a", 2, 0, true);
    EXPECT_TRUE(image->selectAnimation(std::nullopt, 0, true, nullptr));
    EXPECT_EQ(image->get_currentAnimation(), nullptr);
    EXPECT_EQ(image->stepAnimation(), std::nullopt);
}

// Reaching the last frame and completing are two separate ticks. With two frames, the second tick
// shows frame 1 and marks the animation done while it is still current; the third returns 0, stops
// it, makes the callback and, if revert is set, leaves the image without an animation. Later ticks
// do not call back again.
TEST_F(ImageTest, CompletionRevertsAndCallsBackOnce)
{
    for (bool revert : {true, false}) {
        SCOPED_TRACE(revert);
        testsupport::LogCapture logs;
        auto image = Image::create(BitmapData::create(4, 4));
        int calls = 0;
        auto animation = playing(
            *image, "once", 2, 0, false, 0, [&] { ++calls; }, revert);
        EXPECT_EQ(ticks(*image, 2), "01");
        EXPECT_TRUE(animation->get_done());
        EXPECT_EQ(image->get_currentAnimation(), animation);
        EXPECT_EQ(ticks(*image, 1), "0");
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(animation->get_running());
        EXPECT_EQ(image->get_currentAnimation() == nullptr, revert);
        EXPECT_EQ(ticks(*image, 3), "...");
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(logs.contains("Trigger animation complete callback..."));
    }
}

// The finished animation reverts by default, and that revert must not throw away what the callback
// has just selected. The three zeros are the single frame, the completion tick, and the first
// frame of the next animation.
TEST_F(ImageTest, ACallbackMaySelectTheNextAnimation)
{
    auto image = Image::create(BitmapData::create(4, 4));
    auto next = Animation::create("next");
    next->get_data()->frameOffsets.emplace_back(0, 0);
    image->insertAnimation(next);
    playing(*image, "once", 1, 0, false, 0, [&] {
        image->selectAnimation(std::string("next"), 0, true, nullptr);
        next->set_running(true);
    });
    EXPECT_EQ(ticks(*image, 3), "000");
    EXPECT_EQ(image->get_currentAnimation(), next);
}

// Entities tick their images one after another within a frame; a completion reported by one may start an
// animation on a later one, which then moves in that same frame. The images here are clones of one class, as
// placed entities are.
TEST_F(ImageTest, CompletionsComeInTickOrderWithinAFrame)
{
    auto master = Image::create(BitmapData::create(4, 4));
    struct Made {
        const char* name;
        int frames;
        int delay;
    };
    for (const Made& s : {Made{"two", 2, 0}, Made{"one", 1, 1}, Made{"three", 3, 0}, Made{"spin", 2, 0}}) {
        auto animation = Animation::create(s.name, s.delay);
        for (int i = 0; i < s.frames; ++i) animation->get_data()->frameOffsets.emplace_back(i, 0);
        master->insertAnimation(animation);
    }
    std::vector<ImagePtr> images{master->clone(), master->clone(), master->clone(), master->clone()};
    std::string log;
    // Makes the image's own copy of the named animation current and starts it. The clones got
    // these animations from the master, so the name is enough. ASSERT_TRUE returns from the
    // enclosing function, which works here because the lambda returns nothing.
    auto start = [&](size_t index, const char* name, bool loop, std::function<void()> done) {
        ASSERT_TRUE(images[index]->selectAnimation(std::string(name), 0, loop, std::move(done)));
        images[index]->get_currentAnimation()->set_running(true);
    };
    int frame = 0;
    // The name is captured by value because the parameter is gone when the callback runs. The
    // frame number is captured by reference, so the log shows the frame in which the completion
    // came and not the one in which the callback was made.
    auto reported = [&](const char* who) { return [&, who] { log += std::to_string(frame) + who + " "; }; };
    start(0, "two", false, [&] {
        log += std::to_string(frame) + "A ";
        start(3, "spin", true, nullptr); // image 3 ticks later in this frame
    });
    // One frame with delay 1 shows in frame 0, waits in frame 1 and completes in frame 2, the same
    // frame in which the two undelayed frames of image 0 complete.
    start(1, "one", false, reported("B"));
    start(2, "three", false, reported("C"));
    std::string frames;
    // The loop reuses the outer variable on purpose; a new one declared here would leave the
    // callbacks reading a number that does not change.
    for (frame = 0; frame < 5; ++frame) {
        for (auto& image : images) {
            auto shown = image->stepAnimation();
            frames += shown ? std::to_string(*shown) : ".";
        }
        frames += " ";
    }
    // A comes before B because image 0 ticks first. In frame 2 the images return 0 (completion), 0
    // (completion), 2, and 0 for the spin that A started a moment earlier, which makes "0020".
    EXPECT_EQ(log, "2A 2B 3C ");
    EXPECT_EQ(frames, "000. 1.1. 0020 ..01 ...0 ");
    EXPECT_EQ(images[0]->get_currentAnimation(), nullptr) << "reverted on completion";
}

// The image keeps the state of the animation it plays beside its tick counter; the animation reads and writes
// the same state from outside, gets it back when it stops being current, and keeps it when its image goes.
TEST_F(ImageTest, TheAnimationPlayingSeesTheImagesState)
{
    auto image = Image::create(BitmapData::create(4, 4));
    auto a = playing(*image, "a", 3, 0, false);
    auto b = Animation::create("b", 0);
    b->get_data()->frameOffsets.emplace_back(0, 0);
    image->insertAnimation(b);
    EXPECT_EQ(ticks(*image, 2), "01");
    EXPECT_EQ(a->get_currentFrame(), 1);
    // Counted from 1, this is the last frame, index 2.
    a->goTo(3);
    EXPECT_EQ(ticks(*image, 2), "22") << "held from outside";
    a->set_goToState(Animation::STATE_NONE);
    EXPECT_EQ(ticks(*image, 2), "01") << "on from the held last frame: past the end wraps";
    // A revert hands the state back as it stands, with frame, loop count and running flag.
    // Selecting another animation, as below, resets the one that is left to frame -1.
    image->revert();
    EXPECT_EQ(a->get_currentFrame(), 1) << "dropped: the state went back with it";
    EXPECT_EQ(a->get_loops(), 1);
    EXPECT_TRUE(a->get_running());

    // A step callback, another frame record and the loop flag set while it plays.
    auto c = playing(*image, "c", 3, 0, true);
    std::vector<int> steps;
    c->set_stepCallBack([&](int f) { steps.push_back(f); });
    EXPECT_EQ(ticks(*image, 2), "01");
    // A copy of the record is edited, not the record itself, so only the animation given the copy
    // changes. The count stood at 0 after frame 1, and the new delay of 1 gives ".2.".
    auto slower = std::make_shared<assets::AnimationData>(*c->get_data());
    slower->set_delay(1);
    c->set_data(slower);
    EXPECT_EQ(ticks(*image, 3), ".2.");
    // The last frame was already showing when looping was switched off, so it did not count as the
    // end. The animation wraps, runs one more round and is done when it reaches frame 2 again. The
    // callback saw all six steps.
    c->set_loop(false);
    EXPECT_EQ(ticks(*image, 6), "0.1.2.");
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_TRUE(c->get_done());

    // Switching: the one left is reset with its own state; then the image goes and the animation keeps its frame.
    ASSERT_TRUE(image->selectAnimation(std::string("b"), 0, true, nullptr));
    EXPECT_EQ(c->get_currentFrame(), -1);
    EXPECT_FALSE(c->get_done());
    b->set_running(true);
    // With a single looping frame, each step after the first is a wrap, so two ticks count one
    // loop.
    EXPECT_EQ(ticks(*image, 2), "00");
    EXPECT_EQ(b->get_loops(), 1);
    image.reset();
    EXPECT_EQ(b->get_currentFrame(), 0);
    EXPECT_EQ(b->get_loops(), 1);
    EXPECT_TRUE(b->get_running());
    // With the image gone the animation still steps on its own, from the state it got back: one
    // more wrap makes two loops.
    b->step();
    EXPECT_EQ(b->get_loops(), 2);
}

// Two images given the same animation object play one state between them, as they always did; whichever
// selected it last keeps it, and each keeps its own tick counter.
TEST_F(ImageTest, TwoImagesPlayingOneAnimationShareItsState)
{
    auto first = Image::create(BitmapData::create(4, 4));
    auto second = Image::create(BitmapData::create(4, 4));
    auto shared = Animation::create("walk", 1);
    for (int i = 0; i < 3; ++i) shared->get_data()->frameOffsets.emplace_back(i, 0);
    first->insertAnimation(shared);
    second->insertAnimation(shared);
    ASSERT_TRUE(first->selectAnimation(std::string("walk"), 0, true, nullptr));
    ASSERT_TRUE(second->selectAnimation(std::string("walk"), 0, true, nullptr));
    shared->set_running(true);
    // The images take turns moving one shared frame, so the second shows 1 where the first showed
    // 0. Its own counter had not started, and so it steps at once; the first image then has to
    // wait its one tick before it shows 2.
    EXPECT_EQ(ticks(*first, 1), "0");
    EXPECT_EQ(ticks(*second, 1), "1");
    EXPECT_EQ(ticks(*first, 2), ".2");
    EXPECT_EQ(shared->get_currentFrame(), 2);
    second.reset();
    // The image that selected last is gone, yet the other plays on from frame 2 and wraps to 0
    // with its own count intact.
    EXPECT_EQ(ticks(*first, 2), ".0");
    EXPECT_EQ(shared->get_loops(), 1);
    EXPECT_TRUE(first->get_ticking());
    first->revert();
    EXPECT_FALSE(first->get_ticking());
    EXPECT_EQ(shared->get_currentFrame(), 0);
}

// The position passed in is the centre of the entity's first cell, and the result is the top left
// corner that centres the scaled picture on the whole block. Per axis that is centre + (cells - 1)
// * 16 - 16 * scale: two columns give 48 + 16 - 16 = 48, three rows 48 + 32 - 16 = 64, a scale of
// 2 gives 48 - 32 = 16 and a scale of 0.5 gives 48 - 8 = 40.
TEST_F(ImageTest, SetScaleCentresOnTheBlock)
{
    struct Case {
        int cols, rows;
        double sx, sy;
        int x, y;
        Point expected;
    };
    const Case cases[] = {
        {1, 1, 1, 1, 48, 48, {32, 32}},   {2, 1, 1, 1, 48, 48, {48, 32}}, {1, 3, 1, 1, 48, 48, {32, 64}},
        {1, 1, 2, 0.5, 48, 48, {16, 40}}, {1, 1, 1, 1, 15, 15, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cols << "x" << c.rows << " scale " << c.sx);
        assettest::FakeClass cls;
        cls.cols = c.cols;
        cls.rows = c.rows;
        assettest::FakeEntity entity(&cls);
        auto image = Image::create(BitmapData::create(32, 32));
        // The image is given a plain pointer to a local object, so the entity has to exist for as
        // long as the image uses it.
        image->entity = &entity;
        image->setScale(c.sx, c.sy, c.x, c.y);
        EXPECT_EQ(Point(image->x(), image->y()), c.expected);
        EXPECT_EQ(image->scaleX(), c.sx);
        EXPECT_EQ(image->scaleY(), c.sy);
    }
    auto loose = Image::create(BitmapData::create(32, 32));
    loose->setScale(1, 1, 48, 48);
    EXPECT_EQ(Point(loose->x(), loose->y()), Point(32, 32)) << "no entity: one cell";
}

TEST_F(ImageTest, ResetPlacesTheEntityOnItsCell)
{
    assettest::FakeClass cls;
    assettest::FakeEntity entity(&cls);
    // Cell (2, 3) has its centre at 2 * 32 + 16 = 80 and 3 * 32 + 16 = 112. Half of the scaled
    // size, 32 and 16, is taken off to get the corner (48, 96).
    entity.gridPos = math::Vector2D(2, 3);
    entity.initialScale = math::Vector2D(2, 1);
    auto image = Image::create(BitmapData::create(32, 32));
    image->entity = &entity;
    // Animation, flip and alpha are all disturbed first, so that the checks below show reset
    // undoing them and not just the values of a fresh image.
    playing(*image, "a", 2, 0, true);
    image->flip(true);
    image->setAlpha(0.2);
    image->reset();
    EXPECT_FALSE(image->reversed);
    EXPECT_EQ(image->alpha(), 1);
    EXPECT_EQ(image->get_currentAnimation(), nullptr);
    EXPECT_EQ(image->scaleX(), 2);
    // centre (80, 112); width 64, height 32
    EXPECT_EQ(Point(image->x(), image->y()), Point(48, 96));
}

// A clone shares what is costly or meant to be edited for the whole class: picture, sheet and
// frame records. It gets its own tileset object over the same atlas and its own animation objects,
// so play state stays separate. The class id and the bounds are copied, while the version starts
// at 0 again.
TEST_F(ImageTest, ClonesShareThePictureButPlayAlone)
{
    auto master = imageWith(pattern(8, 8, 0), {{"walk", 3}});
    master->entityClassId = 12;
    master->generateSpriteSheet();
    master->cacheBounds();
    master->version = 9;
    auto clone = master->clone();
    EXPECT_EQ(clone->bitmapData(), master->bitmapData());
    EXPECT_EQ(clone->get_spriteSheet(), master->get_spriteSheet());
    EXPECT_NE(clone->tileset, master->tileset);
    EXPECT_EQ(clone->tileset->bitmapData(), master->get_spriteSheet()->get_bitmapData());
    EXPECT_EQ(clone->bounds, master->bounds);
    EXPECT_EQ(clone->boundRadius, master->boundRadius);
    EXPECT_EQ(clone->entityClassId, 12);
    EXPECT_EQ(clone->version, 0);
    auto mine = clone->animationByName("walk");
    auto theirs = master->animationByName("walk");
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(mine->get_data(), theirs->get_data());

    master->selectAnimation(std::string("walk"), 0, true, nullptr);
    master->get_currentAnimation()->set_running(true);
    clone->selectAnimation(std::string("walk"), 0, true, nullptr);
    clone->get_currentAnimation()->set_running(true);
    ticks(*clone, 7); // delay 5: frame 0 at once, frame 1 six ticks later
    EXPECT_EQ(mine->get_currentFrame(), 1);
    // The master's animation is selected and running too, but its image was not ticked, so it
    // still stands before its first frame.
    EXPECT_EQ(theirs->get_currentFrame(), -1);
    // This edits the master's current animation, which is why one was selected above. Three frames
    // become four in the record that both animations hold.
    master->addFrame(); // through the master: the clone's animation sees it
    EXPECT_EQ(mine->get_data()->frameOffsets.size(), 4u);
}

TEST_F(ImageTest, FrameEditsThroughTheImage)
{
    testsupport::LogCapture logs;
    auto image = imageWith(pattern(4, 4, 0), {{"a", 3}});
    // With no animation selected, the three edits each log an error and change nothing, so a
    // caller need not check first.
    image->addFrame();
    image->deleteFrame();
    image->deleteCurrentAnimation();
    EXPECT_TRUE(logs.contains("can't add frame to null animation"));
    EXPECT_TRUE(logs.contains("can't delete frame from null animation"));
    EXPECT_TRUE(logs.contains("can't delete null animation"));
    EXPECT_FALSE(image->animDeleted);

    image->generateSpriteSheet();
    auto sheet = image->get_spriteSheet();
    sheet->split(*image);
    image->selectAnimation(std::string("a"), 0, true, nullptr);
    auto animation = image->get_currentAnimation();
    // Two direct steps go from -1 to 0 to 1, without an image tick and therefore without regard to
    // the delay.
    animation->step();
    animation->step(); // frame 1
    // The cut frames are replaced with three pictures that can be told apart, so the checks can
    // see which one was removed or copied.
    sheet->animationFrames["a"] = {pattern(4, 4, 1), pattern(4, 4, 2), pattern(4, 4, 3)};
    // Frame 1 is removed from the record and from the sheet's pictures together; the two lists
    // have to stay the same length. Picture 3 moves down to index 1. The animation then steps on
    // from 1, finds only two frames and wraps to 0. Deleting a frame also sets animDeleted, not
    // just deleting a whole animation.
    image->deleteFrame();
    EXPECT_EQ(animation->get_data()->frameOffsets.size(), 2u);
    EXPECT_EQ(sheet->animationFrames["a"].size(), 2u);
    EXPECT_TRUE(assettest::sameRegion(*sheet->animationFrames["a"][1], 0, 0, *pattern(4, 4, 3), 0, 0, 4, 4));
    EXPECT_EQ(animation->get_currentFrame(), 0) << "stepped past the end and wrapped";
    EXPECT_TRUE(image->animDeleted);

    image->addFrame(); // a copy of frame 0 at 1, and the animation on it
    EXPECT_EQ(animation->get_data()->frameOffsets.size(), 3u);
    EXPECT_EQ(animation->get_currentFrame(), 1);
    EXPECT_TRUE(assettest::sameRegion(*sheet->animationFrames["a"][1], 0, 0, *pattern(4, 4, 1), 0, 0, 4, 4));

    image->deleteCurrentAnimation();
    EXPECT_EQ(image->animationByName("a"), nullptr);
    EXPECT_EQ(sheet->animationFrames.count("a"), 0u);
    EXPECT_EQ(image->get_currentAnimation(), nullptr);
}

TEST_F(ImageTest, AddAnimationSelectsIt)
{
    auto image = Image::create(BitmapData::create(4, 4));
    auto animation = Animation::create("new", 3);
    EXPECT_EQ(image->addAnimation(animation), animation);
    EXPECT_EQ(image->get_currentAnimation(), animation);
    EXPECT_TRUE(animation->get_loop());
    // The count is set to the delay of 3, so the first tick after adding finds the wait already
    // over and steps at once.
    EXPECT_EQ(image->get_skipped(), 3);
}

TEST_F(ImageTest, AnimationGeometryUsesTheBitmapSize)
{
    auto image = imageWith(pattern(16, 8, 0), {{"a", 2}});
    // Frame offsets count cells of the bitmap's size, not pixels. With a 16 by 8 bitmap, (1, 0)
    // becomes the area at x 16 and (0, 1) the area at y 8. The geometry buffer holds a tile id for
    // each frame, in frame order.
    image->animationByName("a")->get_data()->frameOffsets = {Point(1, 0), Point(0, 1)};
    image->updateAnimationGeometry(); // no sheet yet: logged, nothing
    EXPECT_TRUE(image->animationByName("a")->get_data()->geometryBuffer.empty());
    image->generateSpriteSheet();
    image->updateAnimationGeometry();
    const auto& ids = image->animationByName("a")->get_data()->geometryBuffer;
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(*image->tileset->getRect(ids[0]), Rectangle(16, 0, 16, 8));
    EXPECT_EQ(*image->tileset->getRect(ids[1]), Rectangle(0, 8, 16, 8));
}

// The same seed must give the same row of colours. The limits on saturation and lightness are
// checked with some slack, since the colour has been rounded to whole channel values before it is
// converted back.
TEST_F(ImageTest, RandomColoursAreOpaqueMediumAndRepeatable)
{
    platform::runtime::Random::seed(1234);
    std::vector<uint32_t> first;
    for (int i = 0; i < 200; ++i) first.push_back(Image::randomColor());
    platform::runtime::Random::seed(1234);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(Image::randomColor(), first[size_t(i)]);
    for (uint32_t color : first) {
        EXPECT_EQ(color >> 24, 0xFFu);
        auto hsl = ui::imageeditor::ColorPicker::rgbToHsv(color);
        EXPECT_LT(hsl[1], 0.6 + 0.02);
        EXPECT_NEAR(hsl[2], 0.55, 0.01);
    }
    platform::runtime::Random::seed(99);
    uint32_t plain = Image::randomColor();
    // Seeding again makes both functions draw the same number, so their results can be compared
    // directly.
    platform::runtime::Random::seed(99);
    EXPECT_EQ(Image::randomColorUint(), plain | 0xFF000000u);
}

// The pattern is not simply scaled with the grid: the bottom right pixel is base colour at 32 but
// light at 16. That is why both sizes have their own list of pixels.
TEST_F(ImageTest, DefaultImagePattern)
{
    struct Pixel {
        int x, y;
        char kind; // l light, d dark, b base
    };
    struct Case {
        int grid;
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        {32,
         {{0, 0, 'l'},
          {31, 0, 'l'},
          {16, 31, 'd'},
          {0, 16, 'b'},
          {16, 15, 'l'},
          {15, 16, 'b'},
          {16, 17, 'd'},
          {31, 31, 'b'},
          {1, 31, 'd'}}},
        {16, {{0, 0, 'l'}, {15, 0, 'l'}, {15, 15, 'l'}, {0, 15, 'b'}, {8, 8, 'l'}, {7, 8, 'b'}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        app::Grid::set_size(c.grid);
        platform::runtime::Random::seed(77);
        uint32_t random = Image::randomColor();
        auto hsl = ui::imageeditor::ColorPicker::rgbToHsv(random);
        // The base goes through the conversion and back instead of using the random colour itself,
        // because a round trip may shift a channel. The light and dark shades change only the last
        // component, to 1.5 times and half its value.
        uint32_t base = ui::imageeditor::ColorPicker::hsvToRgb(hsl[0], hsl[1], hsl[2]);
        uint32_t light = ui::imageeditor::ColorPicker::hsvToRgb(hsl[0], hsl[1], hsl[2] * 1.5);
        uint32_t dark = ui::imageeditor::ColorPicker::hsvToRgb(hsl[0], hsl[1], hsl[2] * 0.5);
        // The picture must draw the same random colour as the one predicted above, so the seed is
        // set again right before it is made. A draw added in between would change the expected
        // colours.
        platform::runtime::Random::seed(77);
        auto image = Image::get_defaultImage();
        ASSERT_EQ(image->bitmapData()->width(), c.grid);
        ASSERT_EQ(image->bitmapData()->height(), c.grid);
        EXPECT_NE(image->bitmapData(), Image::_defaultImageData) << "the image holds a copy";
        for (const auto& p : c.pixels) {
            uint32_t expected = p.kind == 'l' ? light : p.kind == 'd' ? dark : base;
            EXPECT_EQ(image->bitmapData()->getPixel32(p.x, p.y), expected) << p.x << "," << p.y << " " << p.kind;
        }
        EXPECT_EQ(image->bounds, Rectangle(0, 0, c.grid, c.grid));
        EXPECT_TRUE(image->animations.empty());
    }
}

TEST_F(ImageTest, CleanupReleasesNothing)
{
    testsupport::LogCapture logs;
    auto image = imageWith(pattern(4, 4, 0), {{"a", 1}});
    image->generateSpriteSheet();
    auto atlas = image->get_spriteSheet()->get_bitmapData();
    // Cleanup only logs. Clones hold the same bitmap and sheet as their master, so disposing of
    // them here would take the picture away from other images.
    image->cleanup();
    EXPECT_TRUE(logs.contains("IMAGE CLEANUP MISSING!!"));
    EXPECT_FALSE(atlas->isDisposed());
    EXPECT_FALSE(image->bitmapData()->isDisposed());
}

TEST_F(ImageTest, DebugViewShowsTheSheetsSpriteBesideTheImage)
{
    auto parent = platform::display::Sprite::create();
    auto image = imageWith(pattern(4, 4, 0), {});
    // The view is placed in the image's parent, so the image has to be attached before the sheet
    // is generated.
    parent->addChild(image);
    image->generateSpriteSheet(); // debugEnabled: the view comes with the sheet
    ASSERT_NE(image->debug, nullptr);
    EXPECT_TRUE(parent->contains(image->debug.get()));
    // Holding on to the old view keeps its address in use, so the new view cannot turn up at the
    // same place and confuse the two checks below.
    auto first = image->debug;
    image->debugView();
    EXPECT_FALSE(parent->contains(first.get()));
    EXPECT_TRUE(parent->contains(image->debug.get()));
    EXPECT_TRUE(image->debug->contains(image->get_spriteSheet()->debug.get()));
}

} // namespace
