// Each application runs on a runtime context of its own: what one program (or test) left posted, scheduled,
// listening, tweening, dragged, pointed at or connected never reaches the next, and a test rebuilds the context
// by hand the same way.
#include "platform/app/Application.h"
#include "platform/app/LoopQueue.h"
#include "platform/app/Scheduler.h"
#include "platform/display/Lib.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/media/AudioMixer.h"
#include "platform/net/HttpWorker.h"
#include "platform/runtime/RuntimeContext.h"
#include "platform/tween/Actuate.h"
#include "support/SyntheticInput.h"

#include <gtest/gtest.h>

using platform::app::Application;
using platform::runtime::RuntimeContext;

namespace {

// Leaves one of everything behind in the live context; returns how many of it ran by the end.
struct Leftovers {
    // Counts callbacks that ran. The posted work, the delayed call and the frame listener all add
    // to it, so anything but 0 means that one of them survived.
    int ran = 0;
    // The struct holds the sprites for its whole life. They outlive the context, so an empty
    // registry afterwards cannot be explained by the sprites having been destroyed.
    platform::display::SpritePtr listener = platform::display::Sprite::create();
    platform::display::SpritePtr tweened = platform::display::Sprite::create();
    platform::display::SpritePtr dragged = platform::display::Sprite::create();

    // The callbacks keep a pointer to this object, so it has to outlive the context in which they
    // are registered.
    void leave(const platform::display::StagePtr& stage)
    {
        platform::app::LoopQueue::post([this] { ++ran; });
        platform::app::Scheduler::delay([this] { ++ran; }, 50);
        listener->addEventListener(platform::events::Event::ENTER_FRAME, [this](auto&) { ++ran; });
        platform::tween::Actuate::tween(tweened, 10, {{"x", 100}});
        platform::display::Lib::attachRoot(stage);
        stage->addChild(dragged);
        // The sprite is put on the stage before it is dragged, and the pointer moves only after
        // that, so the motion arrives while a drag is under way.
        dragged->startDrag();
        stage->handleInput(testsupport::mouseMotion(30, 20));
        // Asking for the instance puts a worker into the context, which gives the find() check
        // below something to miss.
        platform::net::HttpWorker::instance();
    }
};

void expectNothingLeft(const Leftovers& left)
{
    EXPECT_EQ(platform::app::LoopQueue::pending(), 0u);
    EXPECT_EQ(platform::app::Scheduler::pendingCalls(), 0u);
    EXPECT_EQ(platform::events::EventDispatcher::enterFrameListenerCount(), 0u);
    EXPECT_EQ(platform::tween::Actuate::activeCount(), 0u);
    EXPECT_EQ(platform::display::Lib::current(), nullptr);
    EXPECT_EQ(platform::display::Sprite::draggedSprite(), nullptr);
    EXPECT_EQ(platform::display::Stage::lastPointer().x, 0.0);
    // find() is used rather than instance(), as the check must look without creating what it looks
    // for.
    EXPECT_EQ(RuntimeContext::current().find<platform::net::HttpWorker>(), nullptr);
    EXPECT_EQ(RuntimeContext::current().find<platform::media::AudioMixer>(), nullptr);
    EXPECT_EQ(left.ran, 0);
}

} // namespace

TEST(ApplicationContext, ANewApplicationStartsWithNothingTheLastOneLeft)
{
    // Declared outside the block, so it is still alive after the first application has gone.
    Leftovers left;
    {
        auto first = Application::createHeadless(64, 48);
        ASSERT_TRUE(first);
        auto stage = platform::display::Stage::create(64, 48);
        left.leave(stage);
        // Shows that the first context really held something; otherwise the zeros checked later
        // would prove nothing.
        EXPECT_EQ(platform::tween::Actuate::activeCount(), 1u);
        EXPECT_EQ(platform::display::Stage::lastPointer().x, 30.0);
    }
    auto second = Application::createHeadless(64, 48);
    ASSERT_TRUE(second);
    auto stage = platform::display::Stage::create(64, 48);
    second->setLoopClient(stage.get());
    expectNothingLeft(left);
    // 200 ms is well past the 50 ms delay and enough for frames and tween steps, so a survivor
    // would run here and show in the count or in the tweened x.
    second->step(200);
    EXPECT_EQ(left.ran, 0);
    EXPECT_EQ(left.tweened->x(), 0.0);
    // The stage is declared after the application and so is destroyed before it; the raw pointer
    // has to be cleared first.
    second->setLoopClient(nullptr);
}

TEST(ApplicationContext, ATestRebuildsTheContextByHand)
{
    Leftovers left;
    auto stage = platform::display::Stage::create(64, 48);
    left.leave(stage);
    RuntimeContext::rebuild();
    expectNothingLeft(left);
    // Runs the queue and the frame listeners by hand, as no application is there to do it.
    platform::app::LoopQueue::drain();
    platform::events::EventDispatcher::broadcastEnterFrame();
    EXPECT_EQ(left.ran, 0);
}
