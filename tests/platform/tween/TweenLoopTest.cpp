// Tweens driven by the application loop itself: each frame's "enterFrame" broadcast advances them on the
// headless application's manual clock.

#include "platform/app/Application.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/tween/Actuate.h"
#include "platform/tween/Linear.h"

#include <gtest/gtest.h>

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
