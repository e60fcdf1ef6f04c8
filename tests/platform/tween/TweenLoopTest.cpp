// Tweens driven by the application loop itself: each frame's "enterFrame" broadcast advances them on the
// headless application's manual clock.

#include "platform/app/Application.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/tween/Actuate.h"
#include "platform/tween/Linear.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::tween;

TEST(TweenLoop, FramesOfTheApplicationAdvanceTweens)
{
    auto application = platform::app::Application::createHeadless(64, 48);
    ASSERT_TRUE(application);
    auto stage = platform::display::Stage::create(64, 48);
    application->setLoopClient(stage.get());
    application->setFrameRate(60);
    Actuate::reset();

    auto sprite = platform::display::Sprite::create();
    stage->addChild(sprite);
    bool done = false;
    Actuate::tween(sprite, 1.0, {{"x", 100}})->ease(Linear::easeNone()).onComplete([&] { done = true; });
    application->step(500);
    EXPECT_NEAR(sprite->x(), 50, 2); // the last frame at or before 500 ms
    EXPECT_FALSE(done);
    application->step(600);
    EXPECT_EQ(sprite->x(), 100.0);
    EXPECT_TRUE(done);
    EXPECT_EQ(Actuate::activeCount(), 0u);
    application->setLoopClient(nullptr);
}

// Within one frame the broadcast comes first, then the tweens: every "enterFrame" listener of a frame sees the
// same values (those the previous frame's tween step left), whether it started listening before or after the
// tween began, and the values shown after the frame are that frame's.
TEST(TweenLoop, EveryEnterFrameListenerOfAFrameSeesTheSameTweenedValues)
{
    auto application = platform::app::Application::createHeadless(64, 48);
    ASSERT_TRUE(application);
    auto stage = platform::display::Stage::create(64, 48);
    application->setLoopClient(stage.get());
    application->setFrameRate(10);

    auto sprite = platform::display::Sprite::create();
    stage->addChild(sprite);
    std::vector<double> before;
    std::vector<double> after;
    auto early = platform::display::Sprite::create();
    auto late = platform::display::Sprite::create();
    auto earlyConnection =
        early->addEventListener(platform::events::Event::ENTER_FRAME, [&](auto&) { before.push_back(sprite->x()); });
    Actuate::tween(sprite, 1.0, {{"x", 100}})->ease(Linear::easeNone());
    auto lateConnection =
        late->addEventListener(platform::events::Event::ENTER_FRAME, [&](auto&) { after.push_back(sprite->x()); });

    std::vector<double> shown;
    for (int frame = 0; frame < 4; ++frame) {
        application->step(100);
        shown.push_back(sprite->x());
    }
    ASSERT_EQ(before.size(), after.size());
    ASSERT_GE(before.size(), 4u);
    EXPECT_EQ(before, after);
    // What a listener sees in one frame is what the frame before showed.
    for (size_t k = 1; k < shown.size(); ++k) EXPECT_NEAR(after[after.size() - shown.size() + k], shown[k - 1], 1e-9);
    EXPECT_GT(shown.back(), shown.front());
    application->setLoopClient(nullptr);
}
