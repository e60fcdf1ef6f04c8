// The headless application: the loop's order and frame pacing on the manual clock, window queries, the
// preloader's start-up reports.
#include "platform/app/Application.h"

#include "platform/app/Clock.h"
#include "platform/app/LoopQueue.h"
#include "platform/app/Scheduler.h"
#include "platform/app/Timer.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/ProgressEvent.h"
#include "platform/events/TimerEvent.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace platform::app;
using platform::events::Event;
using platform::events::EventDispatcher;
using platform::events::Listener;
using platform::events::ProgressEvent;
using platform::events::TimerEvent;

namespace {

// Records what the loop hands to its client. Input, frames and drawing share one log so that their
// order can be compared; sizes and key presses go to lists of their own and leave that log
// undisturbed.
class RecordingClient : public LoopClient {
public:
    void handleInput(const InputEvent& event) override
    {
        // A pointer move stands for any input event; its x tells them apart.
        if (event.kind == InputEvent::Kind::POINTER_MOVE) log.push_back("event " + std::to_string(int(event.x)));
        if (event.kind == InputEvent::Kind::WINDOW_SIZE)
            sizes.push_back(std::to_string(event.width) + "x" + std::to_string(event.height));
        if (event.kind == InputEvent::Kind::KEY_DOWN) keyDowns.push_back(event.key.repeat);
    }
    void enterFrame(long long nowMs) override
    {
        // Kept as a number as well as in the log, for the tests that check frame times and not
        // order.
        frames.push_back(nowMs);
        log.push_back("enterFrame " + std::to_string(nowMs));
    }
    bool render(int width, int height) override
    {
        log.push_back("render " + std::to_string(width) + "x" + std::to_string(height));
        return true;
    }

    std::vector<std::string> log;
    std::vector<long long> frames;
    std::vector<std::string> sizes;
    std::vector<bool> keyDowns;
};

// Gives each test a new headless application of 640 x 384 with an empty recorder attached. Some
// tests call TearDown and SetUp themselves to start again from time 0.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Assigning a new value empties the lists while the object keeps its address, which is
        // what the application is given.
        client = RecordingClient();
        app = Application::createHeadless(640, 384);
        ASSERT_NE(app, nullptr);
        app->setLoopClient(&client);
    }
    void TearDown() override
    {
        // The old application must be gone before SetUp makes another, because createHeadless
        // returns null while one is running. Resetting an empty pointer does nothing, so calling
        // this twice is fine.
        app.reset();
        Clock::useRealClock();
    }

    // Queues a mouse move whose x is the given code, so that the recorder logs "event 7" for 7.
    // SDL copies the event, so the local may go out of scope; it is handled in the next step.
    static void pushInputEvent(int code)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = code;
        SDL_PushEvent(&event);
    }

    // Declared before the application and so destroyed after it, as the application holds a plain
    // pointer to it.
    RecordingClient client;
    std::unique_ptr<Application> app;
};

TEST_F(ApplicationTest, FramesArriveEveryThousandOverFrameRateMilliseconds)
{
    struct Case {
        double frameRate;
        int64_t span;
        size_t frames; // in [0, span], the first one at 0
    };
    // The count is one more than the number of intervals that fit, because a frame also falls at
    // 0. For 60 frames a second over 100 ms the frames are at 0, 17, 34, 50, 67, 84 and 100, which
    // makes 7.
    const Case cases[] = {{60, 1000, 61}, {30, 1000, 31}, {24, 1000, 25}, {60, 100, 7}, {1000, 10, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE("frame rate " + std::to_string(c.frameRate));
        // Each rate needs a clock at 0 and an empty recorder, hence the full restart.
        TearDown();
        SetUp();
        app->setFrameRate(c.frameRate);
        app->step(c.span);
        ASSERT_EQ(client.frames.size(), c.frames);
        // The expected time is worked out from k and not from the frame before. At rate 60, frame
        // 3 is due at 50, whereas adding a rounded 17 three times would give 51. The 1e-9 keeps a
        // rounding error just above a whole number from pushing ceil one millisecond up.
        for (size_t k = 0; k < client.frames.size(); ++k) {
            // Each frame at the first whole millisecond at or after k * 1000 / rate: no drift over a second.
            EXPECT_EQ(client.frames[k], static_cast<long long>(std::ceil(k * 1000.0 / c.frameRate - 1e-9)))
                << "frame " << k;
        }
        EXPECT_EQ(Clock::getTimer(), c.span);
    }
}

TEST_F(ApplicationTest, SteppingInPiecesGivesTheSameFramesAsOneStep)
{
    app->setFrameRate(60);
    // Steps of 10 ms do not line up with the frame interval, so frames such as the one at 17 fall
    // inside a step and must still get their exact time.
    for (int i = 0; i < 100; ++i) app->step(10);
    std::vector<long long> pieces = client.frames;
    TearDown();
    SetUp();
    app->setFrameRate(60);
    app->step(1000);
    EXPECT_EQ(pieces, client.frames);
}

TEST_F(ApplicationTest, OneIterationRunsEventsQueueTimersThenTheFrame)
{
    app->setFrameRate(60);
    app->step(16); // frame at 0
    // Drops the entries of the frame at 0, so the log compared below starts with the next step.
    client.log.clear();
    pushInputEvent(7);
    LoopQueue::post([this] { client.log.push_back("posted work"); });
    // Asked for at 16 ms with a delay of 1, so it falls due at 17, the same millisecond as the
    // frame, and the log then shows which comes first.
    Scheduler::delay([this] { client.log.push_back("delayed call"); }, 1);
    app->step(1); // 17 ms: the second frame is due
    EXPECT_EQ(client.log,
              (std::vector<std::string>{"event 7", "posted work", "delayed call", "enterFrame 17", "render 640x384"}));

    // Between frames an iteration still handles input and work, and draws nothing.
    client.log.clear();
    pushInputEvent(8);
    // This takes the clock to 22 ms; the next frame is not due until 34.
    app->step(5);
    EXPECT_EQ(client.log, (std::vector<std::string>{"event 8"}));
}

TEST_F(ApplicationTest, TimersTickOnLoopIterationsBetweenFrames)
{
    app->setFrameRate(60);
    auto timer = Timer::create(10, 0);
    std::vector<int> ticks;
    timer->addEventListener(TimerEvent::TIMER, Listener::function([&](Event&) { ticks.push_back(Clock::getTimer()); }));
    timer->start();
    app->step(100);
    // At 60 frames a second only the ticks at 50 and 100 share their time with a frame. The others
    // show that the timer does not wait for one, and that it keeps to multiples of 10.
    EXPECT_EQ(ticks, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(client.frames.size(), 7u);
}

TEST_F(ApplicationTest, FrameRateChangesAndBadValues)
{
    testsupport::LogCapture logs;
    app->setFrameRate(60);
    app->step(20); // frames at 0 and 17
    app->setFrameRate(10); // the next frame one new interval after the last one: 117
    app->step(200);
    // The clock stops at 220, so the frame at 217 is the last that fits.
    EXPECT_EQ(client.frames, (std::vector<long long>{0, 17, 117, 217}));

    // A value that is not a number is reported and the old rate of 10 stays; numbers out of range
    // are instead moved to the nearest limit, 0 to 0.01 and 5000 to 1000.
    app->setFrameRate(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(app->frameRate(), 10);
    EXPECT_TRUE(logs.contains("frame rate"));
    app->setFrameRate(0);
    EXPECT_EQ(app->frameRate(), 0.01);
    app->setFrameRate(5000);
    EXPECT_EQ(app->frameRate(), 1000);
}

TEST_F(ApplicationTest, QuitEndsTheLoop)
{
    app->step(100);
    size_t frames = client.frames.size();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    app->step(100);
    EXPECT_TRUE(app->hasQuit());
    EXPECT_EQ(app->resultCode(), 0);
    // The second step asked for another 100 ms, yet no frame was added, so the quit took effect
    // before any was drawn.
    EXPECT_EQ(client.frames.size(), frames);
}

TEST_F(ApplicationTest, KeyRepeatsReachTheClient)
{
    // SDL sets repeat to 0 for the first press and to a non-zero value for those made by holding
    // the key. All three wait in the queue and are delivered in one step.
    for (int repeat : {0, 1, 1}) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_a;
        key.key.repeat = static_cast<Uint8>(repeat);
        SDL_PushEvent(&key);
    }
    app->step(0);
    EXPECT_EQ(client.keyDowns, (std::vector<bool>{false, true, true}));
}

TEST_F(ApplicationTest, WindowSizeFullScreenAndDensity)
{
    EXPECT_EQ(app->windowWidth(), 640);
    EXPECT_EQ(app->windowHeight(), 384);
    EXPECT_EQ(app->windowScale(), 1.0);
    // Draws the frame at 0 at the old size. The clock then stands still, so the step after the
    // resize delivers the size event without drawing again.
    app->step(0);
    app->setWindowSize(800, 500);
    app->step(0);
    EXPECT_EQ(app->windowWidth(), 800);
    EXPECT_EQ(app->windowHeight(), 500);
    ASSERT_FALSE(client.sizes.empty());
    EXPECT_EQ(client.sizes.back(), "800x500");
    EXPECT_EQ(client.log.back(), "render 640x384"); // the frame at 0 came before the resize

    testsupport::LogCapture logs;
    // A width of 0 is reported and ignored, so the window keeps the size it had.
    app->setWindowSize(0, 10);
    EXPECT_TRUE(logs.contains("window size"));
    EXPECT_EQ(app->windowWidth(), 800);

    EXPECT_FALSE(app->isFullScreen());
    app->setFullScreen(true);
    EXPECT_TRUE(app->isFullScreen());
    app->setFullScreen(false);
    EXPECT_FALSE(app->isFullScreen());

    // The offscreen display knows no physical size; the density adapter then says 96.
    EXPECT_EQ(app->screenDPI(), 96.0);
    for (double dpi : {199.0, 200.0, 320.0}) {
        app->overrideScreenDPI(dpi);
        EXPECT_EQ(app->screenDPI(), dpi);
    }
    app->overrideScreenDPI(std::nan(""));
    EXPECT_TRUE(std::isnan(app->screenDPI())) << "passed on as it stands, for the caller to judge";
    // An empty value removes the override, and the reading falls back to 96.
    app->overrideScreenDPI(std::nullopt);
    EXPECT_EQ(app->screenDPI(), 96.0);
}

TEST_F(ApplicationTest, OnlyOneApplicationAtATime)
{
    testsupport::LogCapture logs;
    EXPECT_EQ(Application::current(), app.get());
    // The refusal is a null pointer and a log line; the running application is left alone.
    EXPECT_EQ(Application::createHeadless(10, 10), nullptr);
    EXPECT_TRUE(logs.contains("already running"));
}

TEST_F(ApplicationTest, BasePathIsTheProgramsDirectory)
{
    std::string base = Application::basePath();
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(base.back(), '/');
    EXPECT_EQ(base.front(), '/');
    // Relies on the build tree mirroring the source tree, with the test program placed in the
    // folder named after this one.
    EXPECT_NE(base.find("tests/platform/app/"), std::string::npos);
}

TEST_F(ApplicationTest, PreloaderReportsProgressThenACancelableComplete)
{
    // Runs the start-up once to its end and once with the complete event cancelled by a listener.
    for (bool prevent : {false, true}) {
        SCOPED_TRACE(prevent ? "prevented" : "not prevented");
        TearDown();
        SetUp();
        std::vector<std::string> log;
        auto display = std::make_shared<EventDispatcher>();
        display->addEventListener(ProgressEvent::PROGRESS, Listener::function([&](Event& e) {
                                      // The cast is valid because PROGRESS is sent with a
                                      // ProgressEvent.
                                      auto& p = static_cast<ProgressEvent&>(e);
                                      log.push_back("progress " + std::to_string(static_cast<int>(p.bytesLoaded())) +
                                                    "/" + std::to_string(static_cast<int>(p.bytesTotal())));
                                  }));
        display->addEventListener(Event::COMPLETE, Listener::function([&](Event& e) {
                                      log.push_back(std::string("complete cancelable=") +
                                                    (e.cancelable() ? "true" : "false"));
                                      // Cancelling holds back the start: the complete handler does
                                      // not run and isComplete() stays false, though loading
                                      // itself has ended.
                                      if (prevent) e.preventDefault();
                                  }));
        auto& preloader = app->preloader();
        preloader.setDisplay(display);
        preloader.setCompleteHandler([&] { log.push_back("started at " + std::to_string(Clock::getTimer())); });
        preloader.addLibraryName("default");
        preloader.load();
        EXPECT_TRUE(log.empty()); // never inside the call that started it
        // Everything arrives in this step, which the logged time of 0 proves; the longer step
        // after it must add nothing, so a second report would show up as an extra entry.
        app->step(0);
        app->step(100);
        std::vector<std::string> expected = {"progress 1/1", "complete cancelable=true"};
        if (!prevent) expected.push_back("started at 0");
        EXPECT_EQ(log, expected);
        EXPECT_EQ(preloader.isComplete(), !prevent);
        EXPECT_FALSE(preloader.isLoading());
    }
}

} // namespace
