// The controller's program-wide statics: what they read before anything runs, and the few operations on
// them that other packages call without linking the controller.
#include "app/Builder.h"
#include "app/Grid.h"
#include "platform/display/Stage.h"
#include "platform/net/ExternalInterface.h"
#include "support/SyntheticInput.h"
#include "ui/Tutorial.h"
#include "ui/playgames/PlayGamesScreen.h"

#include <gtest/gtest.h>

using app::Builder;
using app::Grid;
using platform::display::Stage;
using platform::display::StageDisplayState;

namespace {

// Read while this file's statics are initialised, before main runs and before any test body.
struct EarlyValues {
    // These initialisers run during dynamic initialisation, whose order between source files is
    // not fixed. The expected values are guaranteed here when the statics are
    // constant-initialised. One set by running code could still be zero at this point, for example
    // a width of 0 instead of 960.
    int mode = Builder::mode;
    int width = Builder::WIDTH;
    int height = Builder::HEIGHT;
    double density = Builder::screenDensity;
    app::ScaleMode scaleMode = Builder::scaleMode;
    bool live = Builder::live, playOnly = Builder::playOnly, bundled = Builder::bundled, embedded = Builder::embedded,
         startupComplete = Builder::startupComplete;
    int gameId = Builder::gameId;
    int gridSize = Grid::get_size();
    int halfSize = Grid::halfSize;
    // A size computed from the density while statics are initialised uses 1.0.
    double dragThreshold = 20 * Builder::screenDensity;
};
// Built once before main and constant from then on, so changes that tests make to the live statics
// do not reach these copies.
const EarlyValues early;

} // namespace

// Compares the early copies and not the live statics, which other tests in this file assign. That
// keeps the result independent of the order the tests run in.
TEST(BuilderStatics, InitialValuesHoldBeforeTheEntryRuns)
{
    EXPECT_EQ(early.mode, 0);
    EXPECT_EQ(early.width, 960);
    EXPECT_EQ(early.height, 640);
    EXPECT_EQ(early.density, 1.0);
    EXPECT_EQ(early.scaleMode, app::ScaleMode::None);
    EXPECT_FALSE(early.live || early.playOnly || early.bundled || early.embedded || early.startupComplete);
    EXPECT_EQ(early.gameId, 0);
    EXPECT_EQ(early.gridSize, 0) << "no grid before the controller's start makes one";
    EXPECT_EQ(early.halfSize, 0);
    // 20 times the initial density of 1.0. A density that was still zero during static
    // initialisation would have given a threshold of 0.
    EXPECT_EQ(early.dragThreshold, 20);
    EXPECT_EQ(Builder::CLIENT_PLATFORM, "windows");
    EXPECT_EQ(Builder::BUILD_MODE, 1);
    EXPECT_EQ(Builder::PLAY_MODE, 2);
    EXPECT_EQ(Builder::GRID_SIZE, 32);
    EXPECT_EQ(Builder::RENDER_FPS, 60);
    EXPECT_EQ(Builder::FPS, 30);
    EXPECT_EQ(Builder::CLIENT_VERSION, 2);
    EXPECT_EQ(Builder::QUARVEL_VERSION, 2);
}

TEST(BuilderStatics, ConstructionSetsPlayModeAndTheInstance)
{
    // Clears the mode first, so that the PLAY_MODE found below can come from the constructor
    // alone.
    Builder::mode = 0;
    {
        // The block holds the one shared pointer to the controller. When it closes, the controller
        // is destroyed and has to clear Builder::instance, which is checked right after the block.
        auto builder = Builder::create();
        EXPECT_EQ(Builder::instance, builder.get()) << "set before the controller is on a stage";
        EXPECT_EQ(Builder::mode, Builder::PLAY_MODE);
        EXPECT_FALSE(Builder::get_editing());
        Builder::mode = Builder::BUILD_MODE;
        EXPECT_TRUE(Builder::get_editing());
        // Turns `live` on while the mode stays at BUILD_MODE, to show that get_editing does not
        // look at it.
        Builder::live = true;
        EXPECT_TRUE(Builder::get_editing()) << "editing follows the mode alone";
        Builder::live = false;
        // A controller that was never put on a stage holds its background and nothing else; the
        // other children come with the start.
        EXPECT_EQ(builder->numChildren(), 1);
        EXPECT_EQ(builder->getChildAt(0), builder->background());
    }
    EXPECT_EQ(Builder::instance, nullptr);
    Builder::mode = 0;
}

TEST(BuilderStatics, GridSizeHalfSizeAndInstance)
{
    EXPECT_EQ(Grid::instance, nullptr);
    {
        // Two grids live side by side with sizes 32 and 16. The size is one shared static, so the
        // later constructor overwrites it, while the instance stays with the first grid.
        auto grid = Grid::create(nullptr, Builder::GRID_SIZE);
        auto second = Grid::create(nullptr, 16);
        EXPECT_EQ(Grid::instance, grid.get()) << "the first grid stays the instance";
        EXPECT_EQ(Grid::get_size(), 16) << "each constructor stores its size as it is";
        EXPECT_EQ(Grid::halfSize, 0) << "the constructor does not set the half";
        // The half is an integer division that rounds towards zero: 17 gives 8 and -5 gives -2,
        // where a right shift would usually give -3. Zero and negative sizes are stored as they
        // are, without a range check.
        struct Case {
            int size, half;
        } cases[] = {{32, 16}, {16, 8}, {17, 8}, {1, 0}, {0, 0}, {-5, -2}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.size);
            EXPECT_EQ(Grid::set_size(c.size), c.size);
            EXPECT_EQ(Grid::get_size(), c.size);
            EXPECT_EQ(Grid::halfSize, c.half);
        }
        EXPECT_FALSE(grid->get_enabled());
        EXPECT_TRUE(grid->set_enabled(true));
        EXPECT_TRUE(grid->get_enabled());
        EXPECT_EQ(Grid::get_editingLayer(), Grid::LAYER_FG);

        ASSERT_TRUE(Grid::toolbar);
        EXPECT_EQ(Grid::toolbar->parent(), grid.get()) << "the first grid makes the toolbar";
        EXPECT_EQ(second->numChildren(), 0);
        // An extra child goes in before the tutorial is shown, so there is another child that the
        // tutorial has to be placed above.
        grid->addChild(platform::display::Sprite::create());
        grid->showTutorial();
        auto& tutorial = ui::Tutorial::get_instance();
        EXPECT_EQ(grid->getChildAt(grid->numChildren() - 1), tutorial) << "above every other child";
        EXPECT_TRUE(tutorial->isRunning());
        EXPECT_EQ(tutorial->grid, grid.get());
        grid->hideTutorial();
        EXPECT_EQ(tutorial->parent(), nullptr);
        EXPECT_FALSE(tutorial->isRunning());
        second->hideTutorial(); // never shown: nothing to do
    }
    EXPECT_EQ(Grid::instance, nullptr);
    EXPECT_EQ(Grid::toolbar, nullptr);
    // The tutorial is a shared instance that outlives both grids and keeps a plain pointer to the
    // one that showed it. That pointer has to be cleared, or it would point at a destroyed object.
    EXPECT_EQ(ui::Tutorial::get_instance()->grid, nullptr) << "the tutorial does not keep a gone grid";
    // The size and its half are statics that survive the grids, so they are set back by hand for
    // the tests that follow.
    Grid::set_size(0);
    Grid::halfSize = 0;
}

TEST(BuilderStatics, PointerInDesignPixelsAndFullScreenToggle)
{
    EXPECT_EQ(Builder::get_mousePosX(), 0) << "no controller, no pointer";
    auto stage = Stage::create(800, 600);
    auto builder = Builder::create();
    stage->addChild(builder);
    stage->handleInput(testsupport::mouseMotion(301, 151));
    // The stage position is divided by the density, but only above 1: at 2.0 the point 301, 151
    // becomes 150.5, 75.5, while at 0.5 it stays 301, 151 and is not doubled.
    struct Case {
        double density, x, y;
    } cases[] = {{1.0, 301, 151}, {0.5, 301, 151}, {2.0, 150.5, 75.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.density);
        Builder::screenDensity = c.density;
        EXPECT_EQ(Builder::get_mousePosX(), c.x);
        EXPECT_EQ(Builder::get_mousePosY(), c.y);
    }
    // The density is shared by the whole program, so the last row's 2.0 must not stay behind.
    Builder::screenDensity = 1.0;

    std::vector<bool> asked;
    // Records what was asked and echoes it back as the resulting state. Two toggles must therefore
    // ask for true and then false, with the stage's display state following each time.
    stage->setFullScreenHandler([&](bool full) {
        asked.push_back(full);
        return full;
    });
    Builder::toggleFullscreen();
    EXPECT_EQ(stage->displayState(), StageDisplayState::FULL_SCREEN_INTERACTIVE);
    Builder::toggleFullscreen();
    EXPECT_EQ(stage->displayState(), StageDisplayState::NORMAL);
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    stage->removeChild(builder);
}

// The hook talks to a surrounding page. Availability is checked first, so the call below is known
// to run without one and has to return quietly.
TEST(BuilderStatics, ReturnWindowHookIsInertWithoutAPage)
{
    auto builder = Builder::create();
    EXPECT_FALSE(platform::net::ExternalInterface::available());
    EXPECT_NO_THROW(Builder::resizeFlash());
}

TEST(BuilderStatics, ChosenGameTravelsAsALoadGameEvent)
{
    auto screen = ui::playgames::PlayGamesScreen::create(true);
    EXPECT_TRUE(screen->mine);
    int received = 0;
    std::shared_ptr<platform::events::Event> copy;
    // The copy is made inside the listener because the event is known there by its base type, as
    // it is for code that passes events on. The cast to LoadGameEvent relies on this event type
    // being sent with that class alone.
    screen->addEventListener(ui::playgames::LoadGameEvent::LOAD_GAME,
                             platform::events::Listener::function([&](platform::events::Event& e) {
                                 received = static_cast<ui::playgames::LoadGameEvent&>(e).gameId;
                                 copy = e.clone();
                             }));
    ui::playgames::LoadGameEvent chosen(42);
    screen->loadGame(chosen);
    EXPECT_EQ(received, 42);
    // The dynamic cast shows that clone() keeps the derived class. A copy made as a plain Event
    // would lose the game id, and the cast would give null.
    auto* cloned = dynamic_cast<ui::playgames::LoadGameEvent*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->gameId, 42);
    EXPECT_EQ(cloned->type(), "loadGame");
    EXPECT_FALSE(cloned->bubbles() || cloned->cancelable());
}
