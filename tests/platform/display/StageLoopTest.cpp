// The stage as the client of a headless application loop: SDL events pushed onto the queue come out as stage
// events, frames broadcast "enterFrame" to objects on and off the list, and a drawn frame clears the dirty flag.
#include "platform/app/Application.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "support/EventRecorder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

using namespace platform::display;
using platform::events::Event;
using platform::events::Listener;
using platform::events::MouseEvent;

namespace {

// What SDL's queue would hold after a move to (x, y) and a press and release there.
std::vector<SDL_Event> clickAt(int x, int y)
{
    std::vector<SDL_Event> events(3);
    events[0].type = SDL_MOUSEMOTION;
    events[0].motion.x = x;
    events[0].motion.y = y;
    for (int k : {1, 2}) {
        events[k].type = k == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        events[k].button.button = SDL_BUTTON_LEFT;
        events[k].button.state = k == 1 ? SDL_PRESSED : SDL_RELEASED;
        events[k].button.x = x;
        events[k].button.y = y;
    }
    return events;
}

} // namespace

TEST(StageLoop, PushedInputAndFramesReachTheDisplayList)
{
    auto application = platform::app::Application::createHeadless(640, 384);
    ASSERT_TRUE(application);
    auto stage = Stage::create(application->windowWidth(), application->windowHeight());
    stage->setFrameRateHandler([&](double fps) { application->setFrameRate(fps); });
    application->setLoopClient(stage.get());

    auto button = Sprite::create();
    button->graphics()->beginFill(0x00FF00);
    button->graphics()->drawRect(0, 0, 50, 50);
    stage->addChild(button);
    testsupport::EventRecorder rec;
    rec.listen(*button, "button",
               {MouseEvent::ROLL_OVER, MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK});

    int onList = 0, offList = 0;
    auto loose = Sprite::create();
    button->addEventListener(Event::ENTER_FRAME, Listener::function([&](Event&) { ++onList; }));
    loose->addEventListener(Event::ENTER_FRAME, Listener::function([&](Event&) { ++offList; }));

    for (auto e : clickAt(10, 10)) ASSERT_EQ(SDL_PushEvent(&e), 1);
    stage->setFrameRate(60);
    application->step(1000);
    EXPECT_EQ(rec.log,
              (std::vector<std::string>{"rollOver@button", "mouseDown@button", "mouseUp@button", "click@button"}));
    EXPECT_NEAR(onList, 60, 1);
    EXPECT_EQ(offList, onList) << "the broadcast reaches objects off the list";
    EXPECT_FALSE(stage->isRenderDirty()) << "the last frame drew the changes";

    application->setLoopClient(nullptr);
}
