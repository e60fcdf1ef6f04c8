// The controller's situations (home menu, game browser, build, play, live play) and the switches between
// them, the global buttons and the keyboard commands it answers.
#include "ShellFixture.h"
#include "platform/display/Keyboard.h"
#include "platform/events/MouseEvent.h"

using app::Builder;
using platform::display::Keyboard;
using shelltest::ShellTest;

namespace {

// Starts the app through the shared fixture, moves it between situations by menu choices, keys,
// clicks and direct toggles, and compares what is on stage and in the static Builder state
// afterwards. The children list tells which objects are attached, while expectShown tells which of
// them are visible, since build and play mode share one list. Steps inside a test build on each
// other: the mode, the live flag and the recorded resets, unloads and disconnects carry over, so
// expected totals include the earlier steps.
class BuilderModes : public ShellTest {
protected:
    // All seven members are bool and are filled by position, so the order here must match the
    // braces in shown() and in each expectShown call; a swap would still compile.
    struct Shown {
        bool toolbar, background, homeButton, editButton, grid, returnWindow, growl;
    };
    // The toolbar and the grid are static pointers that may be unset, and a null one counts as
    // hidden. The builder, its buttons, the world and its two windows are dereferenced unchecked,
    // so the app must have been started.
    Shown shown() const
    {
        return {app::Grid::toolbar && app::Grid::toolbar->visible(),
                builder->background()->visible(),
                builder->homeButton->visible(),
                builder->editButton->visible(),
                Builder::grid && Builder::grid->visible(),
                world->returnWindow->visible(),
                world->growl->visible()};
    }
    // Takes one snapshot and compares with EXPECT, so a single run reports every wrong flag. The
    // failure line lies in here, not in the caller; the streamed name tells which flag differed.
    void expectShown(const Shown& want)
    {
        Shown got = shown();
        EXPECT_EQ(got.toolbar, want.toolbar) << "toolbar";
        EXPECT_EQ(got.background, want.background) << "background";
        EXPECT_EQ(got.homeButton, want.homeButton) << "homeButton";
        EXPECT_EQ(got.editButton, want.editButton) << "editButton";
        EXPECT_EQ(got.grid, want.grid) << "grid";
        EXPECT_EQ(got.returnWindow, want.returnWindow) << "returnWindow";
        EXPECT_EQ(got.growl, want.growl) << "growl";
    }
    // Dispatches straight to the button without going through the stage, so a hidden button
    // receives the click as well. The edit button is hidden in build mode, yet the tests click it
    // there.
    void click(const platform::display::SpritePtr& button)
    {
        platform::events::MouseEvent event(platform::events::MouseEvent::CLICK);
        button->dispatchEvent(event);
    }

    // Vector equality is ordered, so the sequence counts as well as the names. Switching between
    // build and play leaves this list unchanged and only alters visibility.
    const std::vector<std::string> gameChildren = {"world", "grid",       "growl",     "returnWindow",
                                                   "tip",   "editButton", "homeButton"};
};

} // namespace

TEST_F(BuilderModes, EverySituationShowsItsChildren)
{
    servicetest::ServiceStandIn service;
    buildconfig::BuildConfig::gameId = 0;
    writeConfig(service.baseURL());
    start();
    {
        SCOPED_TRACE("home menu");
        EXPECT_EQ(children(), (std::vector<std::string>{"homeScreen"}));
    }
    menu(app::HomeScreen::MINE);
    {
        SCOPED_TRACE("game browser");
        EXPECT_EQ(children(), (std::vector<std::string>{"playScreen", "homeButton"}));
        EXPECT_TRUE(builder->playScreen->mine);
        EXPECT_FALSE(builder->homeScreen) << "the home menu is gone";
    }
    choose(12);
    {
        SCOPED_TRACE("build mode");
        EXPECT_EQ(children(), gameChildren);
        // The banner needs more than 685 design pixels; this stage has 640.
        expectShown({true, true, true, false, true, false, false});
        EXPECT_TRUE(Builder::grid->get_enabled());
        EXPECT_TRUE(Builder::get_editing());
        EXPECT_TRUE(world->paused);
        // The message is set although the banner itself is hidden at this width; text and
        // visibility are checked separately.
        EXPECT_EQ(world->growlMsg, "saving is locked") << "nobody may save on the desktop";
    }
    builder->toggleModeFull();
    {
        SCOPED_TRACE("play mode");
        EXPECT_EQ(children(), gameChildren);
        expectShown({false, false, false, true, false, false, false});
        EXPECT_FALSE(Builder::grid->get_enabled());
        EXPECT_FALSE(world->paused);
        EXPECT_EQ(world->level->uiLayer->alpha(), 1);
    }
    // This local hides the fixture's click() helper for the rest of the test; goHome is called
    // directly and just needs some event.
    platform::events::Event click("click");
    builder->goHome(click);
    {
        SCOPED_TRACE("home again");
        EXPECT_EQ(children(), (std::vector<std::string>{"homeScreen"}));
        EXPECT_EQ(world->unloads, 2) << "once at the start's home menu, once now";
        EXPECT_EQ(Builder::mode, Builder::PLAY_MODE);
    }
}

// Follows resets through full and live switches. Full switches pass true to the level in both
// directions, while a node gets false on entering play and true on entering build.
TEST_F(BuilderModes, EditButtonTwiceLiveAndTheBehaviourWindow)
{
    servicetest::ServiceStandIn service;
    serveIcons(service);
    startInEditor(service);
    ASSERT_TRUE(iconsLoaded());
    ASSERT_EQ(builder->editButton->numChildren(), 1) << "the gear";
    ASSERT_EQ(builder->homeButton->numChildren(), 1) << "the house";
    EXPECT_EQ(world->level->resets, (std::vector<bool>{true}));

    auto node = std::make_shared<shelltest::CountingNode>();
    node->registerForReset();
    // A reference, not a copy, so the later comparison sees the resets recorded after this line.
    const std::vector<bool>& nodeResets = node->resets;

    builder->toggleModeFull(); // play
    click(builder->editButton); // build
    EXPECT_EQ(Builder::mode, Builder::BUILD_MODE);
    EXPECT_TRUE(Builder::grid->get_enabled() && Builder::grid->visible());
    click(builder->editButton); // play
    click(builder->editButton); // build
    EXPECT_EQ(Builder::mode, Builder::BUILD_MODE);
    EXPECT_TRUE(Builder::grid->get_enabled());
    // One entry from the start in the editor plus four switches (play, build, play, build) makes
    // five. The node was registered after the start and therefore has only four.
    EXPECT_EQ(world->level->resets, (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(nodeResets, (std::vector<bool>{false, true, false, true}));

    // Live play keeps the grid on screen and the level as it is, both ways.
    world->level->resets.clear();
    Builder::grid->setVisible(true);
    builder->toggleModeLive();
    EXPECT_EQ(Builder::mode, Builder::PLAY_MODE);
    EXPECT_TRUE(Builder::live);
    EXPECT_TRUE(Builder::grid->visible());
    EXPECT_FALSE(Builder::grid->get_enabled());
    builder->toggleModeLive();
    EXPECT_EQ(Builder::mode, Builder::BUILD_MODE);
    EXPECT_TRUE(Builder::grid->visible() && Builder::grid->get_enabled());
    // One entry for each live switch, play and back, both false where the full switches recorded
    // true.
    EXPECT_EQ(world->level->resets, (std::vector<bool>{false, false}));

    // An open behaviour window holds full switches back, not its own live ones.
    ui::BehaviorWindow::instance = std::make_shared<ui::BehaviorWindow>();
    // Three routes to a full switch are tried in turn: the edit button, Escape and the toolbar.
    // Had just one got through, the mode would now be play.
    click(builder->editButton);
    key(Keyboard::ESCAPE);
    app::Grid::toolbar->play();
    EXPECT_EQ(Builder::mode, Builder::BUILD_MODE);
    EXPECT_TRUE(Builder::live) << "untouched by the refused switches";
    builder->toggleModeLive();
    EXPECT_EQ(Builder::mode, Builder::PLAY_MODE);
    // The instance is static and would go on refusing the full switches below. The live flag is
    // cleared by hand too, because the last switch was a live one.
    ui::BehaviorWindow::instance.reset();
    Builder::live = false;
    key(Keyboard::ESCAPE);
    EXPECT_EQ(Builder::mode, Builder::BUILD_MODE);
    app::Grid::toolbar->play();
    EXPECT_EQ(Builder::mode, Builder::PLAY_MODE);
}

TEST_F(BuilderModes, NodesResetOnlyAfterTheFirstSwitchAndEditorDisconnectsPeers)
{
    servicetest::ServiceStandIn service;
    auto node = std::make_shared<shelltest::CountingNode>();
    node->registerForReset();
    const std::vector<bool>& nodeResets = node->resets;
    auto peers = std::make_shared<shelltest::RecordingPeers>();
    // Must be in place before startInEditor, since that call already enters the editor and causes
    // the first disconnect counted below.
    world->multiplayer = peers;
    startInEditor(service);
    EXPECT_TRUE(nodeResets.empty()) << "the first switch resets no nodes";
    EXPECT_EQ(peers->disconnects, 1) << "entering the editor always disconnects";
    builder->toggleModeFull();
    // The node was registered before the start, yet its first entry comes from this second switch,
    // into play. Disconnects stay at 1 here and reach 2 only on the return to build mode.
    EXPECT_EQ(nodeResets, (std::vector<bool>{false}));
    EXPECT_EQ(peers->disconnects, 1);
    builder->toggleModeFull();
    EXPECT_EQ(nodeResets, (std::vector<bool>{false, true}));
    EXPECT_EQ(peers->disconnects, 2);
}

TEST_F(BuilderModes, UnknownModeAndAGameWithoutAView)
{
    servicetest::ServiceStandIn service;
    // Zero stands for a game without a stored view size and has to be set before the start, which
    // fills in 12 * 32 = 384 for both sides.
    world->viewWidth = 0;
    world->viewHeight = 0;
    startInEditor(service);
    EXPECT_EQ(world->viewWidth, 384) << "12 cells of 32";
    EXPECT_EQ(world->viewHeight, 384);

    testsupport::LogCapture logs;
    // Written directly to the static field, as no switch leads to this value. toggleMode logs it
    // and leaves it as it is; the flags expected below equal those of build mode.
    Builder::mode = 7;
    builder->toggleMode();
    EXPECT_TRUE(logs.hasMessage("invalid ap mode:7"));
    EXPECT_EQ(Builder::mode, 7);
    // The visibility is set before the mode is looked at.
    expectShown({true, true, true, false, true, false, false});
    Builder::mode = Builder::BUILD_MODE;

    // A stored view size stays.
    TearDown();
    // A second start inside one test. GoogleTest calls TearDown once more at the end, so the
    // manual TearDown has to be paired with this SetUp.
    SetUp();
    world->viewWidth = 200;
    world->viewHeight = 100;
    servicetest::ServiceStandIn again;
    startInEditor(again);
    EXPECT_EQ(world->viewWidth, 200);
    EXPECT_EQ(world->viewHeight, 100);
}

TEST_F(BuilderModes, PlayOnlyHasNoButtonsAndEscapeOnlySwitchesFullScreen)
{
    servicetest::ServiceStandIn service;
    serveIcons(service);
    // With a game id other than 0 the app skips the home menu and starts that game in play-only
    // mode.
    buildconfig::BuildConfig::gameId = 1322604;
    writeConfig(service.baseURL());
    start();
    ASSERT_EQ(Builder::mode, Builder::PLAY_MODE);
    ASSERT_TRUE(Builder::playOnly);
    // Waiting for the icons first gives the two zero counts below their meaning: the buttons are
    // empty by choice, not because the images are still on their way.
    ASSERT_TRUE(iconsLoaded());
    EXPECT_EQ(builder->editButton->numChildren(), 0);
    EXPECT_EQ(builder->homeButton->numChildren(), 0);
    EXPECT_FALSE(builder->editButton->hasEventListener("click"));

    testsupport::LogCapture logs;
    platform::events::MouseEvent right(platform::events::MouseEvent::RIGHT_CLICK);
    stage->dispatchEvent(right);
    EXPECT_TRUE(logs.hasMessage("Ignore right click."));

    int modeChanges = 0;
    builder->keyhandler->addEventListener(ui::KeyHandler::MODE_CHANGE,
                                          [&](platform::events::Event&) { ++modeChanges; });
    key(Keyboard::ESCAPE);
    EXPECT_EQ(stage->displayState(), platform::display::StageDisplayState::FULL_SCREEN_INTERACTIVE);
    key(Keyboard::ESCAPE);
    EXPECT_EQ(stage->displayState(), platform::display::StageDisplayState::NORMAL);
    EXPECT_EQ(modeChanges, 0);
    EXPECT_EQ(Builder::mode, Builder::PLAY_MODE);
    EXPECT_FALSE(logs.contains(">>> toggle mode full"));
}

TEST_F(BuilderModes, EscapeAndPlayDoNothingOnTheMenusOrWhileAGameLoads)
{
    servicetest::ServiceStandIn service;
    startInEditor(service);
    platform::events::Event click("click");
    builder->goHome(click);
    auto toolbar = app::Grid::toolbar;

    testsupport::LogCapture logs;
    // Each call makes two attempts, but only Escape logs a key press, so three calls give the
    // count of 3 checked below.
    auto tryToSwitch = [&] {
        key(Keyboard::ESCAPE);
        toolbar->play();
    };
    tryToSwitch(); // home menu
    menu(app::HomeScreen::PLAY);
    tryToSwitch(); // game browser
    // Holds the load open until finishLoad, which creates the moment when a game is chosen but not
    // yet on screen. It must be set before choose.
    world->holdLoads = true;
    choose(13);
    tryToSwitch(); // loading
    EXPECT_FALSE(logs.contains(">>> toggle mode full")) << "no switch without a game on screen";
    EXPECT_EQ(Builder::mode, Builder::PLAY_MODE);
    EXPECT_EQ(logs.count("escape key pressed"), 3u) << "the dispatcher still saw each Escape";

    world->finishLoad();
    EXPECT_EQ(Builder::mode, Builder::BUILD_MODE) << "the game chosen on the menu opens in the editor";
    EXPECT_EQ(logs.count(">>> toggle mode full"), 1u);
    // A listener registered twice would switch twice on this one key, leaving build mode and a
    // count of 3 instead of 2.
    key(Keyboard::ESCAPE);
    EXPECT_EQ(Builder::mode, Builder::PLAY_MODE) << "one registration of each listener again";
    EXPECT_EQ(logs.count(">>> toggle mode full"), 2u);
}

TEST_F(BuilderModes, CommandsDebugScreenshotAndPaste)
{
    servicetest::ServiceStandIn service;
    buildconfig::BuildConfig::gameId = 0;
    writeConfig(service.baseURL());
    start();
    platform::events::Event none("debugMode");
    EXPECT_NO_THROW(builder->debugMode(none)) << "no game: nothing to switch";
    testsupport::LogCapture logs;
    builder->handlePaste("abc");
    EXPECT_TRUE(logs.hasMessage("Got paste:abc"));

    menu(app::HomeScreen::PLAY);
    choose(3);
    key(68, true, true);
    EXPECT_TRUE(world->level->debug);
    key(68, true, true);
    EXPECT_FALSE(world->level->debug);
    // Debug is off at this point, so a D that still toggled without Ctrl would turn it on and be
    // noticed.
    key(68, true, false);
    EXPECT_FALSE(world->level->debug) << "D without Ctrl";
    key(83, true, true);
    EXPECT_EQ(world->screenShots, 1);

    std::string received;
    Builder::pasteCallback = [&](const std::string& text) { received = text; };
    builder->handlePaste("node json");
    EXPECT_EQ(received, "node json");
    EXPECT_FALSE(platform::net::ExternalInterface::hasCallback("openEditor")) << "no page on the desktop";
}
