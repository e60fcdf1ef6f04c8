// From the preloader's completion to the root display: the document root, the controller and the overlay.
#include "app/ApplicationMain.h"
#include "app/Builder.h"
#include "app/DocumentClass.h"
#include "app/Main.h"
#include "app/ManifestResources.h"
#include "app/Preloader.h"
#include "platform/display/Lib.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Renderer.h"
#include "platform/display/Shape.h"
#include "platform/events/FullScreenEvent.h"
#include "platform/runtime/Error.h"
#include "support/EventRecorder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace platform::display;
using platform::events::Event;
using platform::events::FullScreenEvent;
using platform::events::Listener;

// Runs the start sequence on stages the tests make and checks what it leaves behind.
// ApplicationMain::start finds or makes a container on the stage, puts the document root in it,
// sends the stage a resize and, on a full-screen stage, a full-screen event after that. With
// install, a preloader display stands on the stage first and the same tree appears once the
// application steps. Lib's root clip, the controller's instance, the overlay and the manifest
// lists are static, so they outlive a single test.
TEST(StartUp, RootDisplayUnderTheStagesFirstContainer)
{
    struct Case {
        const char* what;
        int firstChild; // 0 none, 1 a shape, 2 a sprite
        bool newClip;
    };
    // Only a first child that is a container is reused as the holder. A shape cannot take the
    // document root, so a new clip is added after it and is looked up below at the last index.
    const Case cases[] = {
        {"no first child", 0, true}, {"first child not a container", 1, true}, {"first child a container", 2, false}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        auto stage = Stage::create(640, 384);
        DisplayObjectPtr first;
        if (tc.firstChild == 1) first = Shape::create();
        if (tc.firstChild == 2) first = Sprite::create();
        if (first) stage->addChild(first);
        double rate = 0;
        // Handler and listener go in before start, because the frame rate change and the resize
        // both happen inside that call.
        stage->setFrameRateHandler([&](double fps) { rate = fps; });
        std::vector<std::string> log;
        stage->addEventListener(Event::RESIZE, Listener::function([&](Event&) {
                                    log.push_back(std::string("resize, controller ") +
                                                  (app::Builder::instance ? "built" : "missing"));
                                }));

        app::ApplicationMain::start(stage);

        auto holder = std::dynamic_pointer_cast<DisplayObjectContainer>(
            tc.newClip ? stage->getChildAt(stage->numChildren() - 1) : first);
        // A failed ASSERT leaves the whole test, so the remaining cases do not run after it.
        ASSERT_TRUE(holder);
        if (tc.newClip) {
            EXPECT_TRUE(std::dynamic_pointer_cast<MovieClip>(holder));
        }
        ASSERT_EQ(holder->numChildren(), 1);
        auto document = std::dynamic_pointer_cast<app::DocumentClass>(holder->getChildAt(0));
        ASSERT_TRUE(document);
        ASSERT_EQ(document->numChildren(), 2);
        EXPECT_EQ(document->getChildAt(0).get(), app::Builder::instance);
        EXPECT_EQ(document->getChildAt(1), app::Main::overlay) << "the overlay lies above the controller";
        EXPECT_EQ(app::Main::overlay->stage(), stage.get());
        EXPECT_EQ(rate, 60) << "the controller raised the frame rate on arriving on the stage";
        // One exact entry covers two rules: the resize is sent once, and the controller's instance
        // is already set when it arrives.
        EXPECT_EQ(log, (std::vector<std::string>{"resize, controller built"}));
    }
}

TEST(StartUp, FullScreenFollowsTheFirstResize)
{
    for (bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen);
        auto stage = Stage::create(640, 384);
        Lib::attachRoot(stage);
        // The state is set before the recorder listens, so the log holds only what start itself
        // sends.
        if (fullScreen) stage->noteDisplayState(StageDisplayState::FULL_SCREEN_INTERACTIVE);
        testsupport::EventRecorder rec;
        rec.listen(*stage, "stage", {Event::RESIZE, FullScreenEvent::FULL_SCREEN});
        // Stays false when no full-screen event arrives, so the comparison with fullScreen at the
        // end checks the windowed pass as well.
        bool fields = false;
        stage->addEventListener(FullScreenEvent::FULL_SCREEN, Listener::function([&](Event& e) {
                                    auto& f = static_cast<FullScreenEvent&>(e);
                                    fields = f.fullScreen() && f.interactive() && !f.bubbles() && !f.cancelable();
                                }));
        app::ApplicationMain::start(stage);
        std::vector<std::string> expected = {"resize@stage"};
        if (fullScreen) expected.push_back("fullScreen@stage");
        // The whole log is compared, which fixes the order: layout listeners get the resize before
        // anyone hears of full screen.
        EXPECT_EQ(rec.log, expected);
        EXPECT_EQ(fields, fullScreen);
    }
}

TEST(StartUp, AnErrorDuringStartGoesToTheStage)
{
    auto stage = Stage::create(640, 384);
    Lib::attachRoot(stage);
    std::string reported;
    stage->setErrorHandler([&](const std::exception& e) { reported = e.what(); });
    // The resize is sent inside start, so this throws in the middle of it. The exception must
    // reach the stage's error handler and must not leave start.
    stage->addEventListener(Event::RESIZE,
                            Listener::function([](Event&) { throw platform::runtime::Error("layout failed"); }));
    EXPECT_NO_THROW(app::ApplicationMain::start(stage));
    EXPECT_EQ(reported, "layout failed");
}

TEST(StartUp, PreloaderTurnsTheStageBlackAndNeverCancels)
{
    auto stage = Stage::create(640, 384);
    // Preloader::create takes no stage; attaching the root first is what ties it to this one.
    Lib::attachRoot(stage);
    EXPECT_EQ(stage->color(), 0xFFFFFFu);
    auto preloader = app::Preloader::create();
    EXPECT_EQ(stage->color(), 0u);
    // The event is cancelable, so dispatchEvent would return false if a listener prevented the
    // default.
    Event complete(Event::COMPLETE, false, true);
    EXPECT_TRUE(preloader->dispatchEvent(complete));
    EXPECT_TRUE(preloader->hasEventListener("progress"));
}

TEST(StartUp, ManifestRootPathAndLibraries)
{
    testsupport::LogCapture logs; // the packaged fonts are not part of the source tree
    // Without a configuration the root path falls back to the application's base path. The library
    // path is plain concatenation, so the root has to end in a separator: "/opt/game/" gives
    // "/opt/game/manifest/default.json".
    app::ManifestResources::init(nullptr);
    std::string base = platform::app::Application::basePath();
    EXPECT_EQ(app::ManifestResources::defaultRootPath, base);
    EXPECT_EQ(app::ManifestResources::libraryPaths["default"], base + "manifest/default.json");
    EXPECT_EQ(app::ManifestResources::preloadLibraryNames, (std::vector<std::string>{"default"}));
    EXPECT_TRUE(app::ManifestResources::preloadLibraries.empty());

    nlohmann::ordered_json config = {{"rootPath", "/opt/game/"}};
    app::ManifestResources::init(&config);
    EXPECT_EQ(app::ManifestResources::defaultRootPath, "/opt/game/");
    EXPECT_EQ(app::ManifestResources::libraryPaths["default"], "/opt/game/manifest/default.json");
    // Appending to the list of the first init would give two names here.
    EXPECT_EQ(app::ManifestResources::preloadLibraryNames.size(), 1u) << "init starts the lists afresh";
}

TEST(StartUp, HeadlessRunFromPreloaderToFirstFrame)
{
    auto application = platform::app::Application::createHeadless(640, 384);
    ASSERT_TRUE(application);
    auto stage = app::ApplicationMain::install(*application);
    ASSERT_EQ(stage->numChildren(), 2) << "root clip and preloader display";
    auto root = Lib::current();
    EXPECT_EQ(stage->getChildAt(0), root);

    // This single step has to finish the preloading, remove its display and run the start, as the
    // checks below allow no further step.
    application->step(100);
    ASSERT_EQ(stage->numChildren(), 1) << "the preloader display left the stage";
    ASSERT_EQ(root->numChildren(), 1);
    auto document = std::dynamic_pointer_cast<app::Main>(root->getChildAt(0));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->getChildAt(1), app::Main::overlay);
    EXPECT_EQ(stage->color(), 0u);
    EXPECT_EQ(application->frameRate(), 60);
    // The first frames show the black stage.
    auto pixels = stage->renderer().readPixels(320, 192, 1, 1);
    ASSERT_EQ(pixels.size(), 1u);
    // Pixels read back carry alpha in the top byte, so the stage colour 0 appears as opaque black,
    // 0xFF000000.
    EXPECT_EQ(pixels[0], 0xFF000000u);

    stage->setDisplayState(StageDisplayState::FULL_SCREEN_INTERACTIVE);
    // Compared with the application's own state and not with true, so the check holds whether or
    // not a headless window grants the request.
    EXPECT_EQ(stage->isFullScreen(), application->isFullScreen());

    // The application is detached from the stage before this test gives up its reference to it.
    // Clearing Lib's current root then keeps the clip from carrying over into later tests.
    application->setLoopClient(nullptr);
    stage.reset();
    Lib::setCurrent(nullptr);
}
