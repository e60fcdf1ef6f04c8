// What the world and its levels do with the builder's grid: the object listeners follow the current level in
// build mode (and select the object under the pointer), the start hint goes once a game with object types is
// read, a reset that closes windows closes the grid's pop-up, and closing a window opened from the toolbar
// clears the toolbar's mark and puts the grid's cursor on the cell under the pointer.
#include "GameFixture.h"
#include "app/GameWorld.h"
#include "assets/Image.h"
#include "components/Style.h"
#include "platform/display/BitmapData.h"
#include "platform/display/GlowFilter.h"
#include "platform/events/MouseEvent.h"
#include "support/SyntheticInput.h"
#include "ui/IconButton.h"
#include "ui/PopUp.h"
#include "ui/Toolbar.h"

using namespace gametest;
using platform::events::MouseEvent;

namespace {

class GridHooks : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        app::Builder::mode = app::Builder::BUILD_MODE;
        grid = app::Grid::create(std::make_shared<app::GameWorld>(world), 32);
        app::Builder::grid = grid;
        stage->addChild(grid);
        packaged();
    }
    void TearDown() override
    {
        app::Builder::grid.reset();
        if (grid && grid->parent()) grid->parent()->removeChild(grid);
        grid.reset();
        GameTest::TearDown();
    }

    // A two-level game; each level holds two objects.
    void loadGame(bool withClasses = true)
    {
        JsonValue game = {{"id", 5}, {"gridSize", 32}, {"width", 10}, {"height", 10}};
        if (withClasses) game["entity_classes"] = JsonValue::array({{{"id", 11}, {"name", "Rock"}}});
        game["levels"] = JsonValue::array(
            {{{"id", 32}, {"name", "First"}, {"ordinal", 1}}, {{"id", 33}, {"name", "Second"}, {"ordinal", 2}}});
        reply("game", 5, "fetch", {{"game", game}});
        for (int level : {32, 33})
            reply("entity", level, "for_level",
                  entityList({entityRecord(level * 10, 11, 1, 1), entityRecord(level * 10 + 1, 11, 3, 1)}));
        game::World::loadById(5);
        ASSERT_TRUE(stepUntil([&] { return current() && current()->get_loaded(); }));
    }

    static bool listening(const platform::display::DisplayObjectPtr& surface)
    {
        return surface->hasEventListener(MouseEvent::MOUSE_OVER) && surface->hasEventListener(MouseEvent::MOUSE_OUT) &&
               surface->hasEventListener(MouseEvent::MOUSE_DOWN);
    }
    static bool deaf(const platform::display::DisplayObjectPtr& surface)
    {
        return !surface->hasEventListener(MouseEvent::MOUSE_OVER) &&
               !surface->hasEventListener(MouseEvent::MOUSE_OUT) && !surface->hasEventListener(MouseEvent::MOUSE_DOWN);
    }

    // An object's sprite on the object layer, as build mode shows it: a wrapper whose first child is the
    // object's picture.
    platform::display::SpritePtr objectSprite(const platform::display::DisplayObjectPtr& surface, core::IEntity* entity)
    {
        auto wrapper = platform::display::Sprite::create();
        auto picture = assets::Image::create(platform::display::BitmapData::create(32, 32, true, 0xFF00FF00));
        picture->entity = entity;
        wrapper->addChild(picture);
        std::dynamic_pointer_cast<platform::display::DisplayObjectContainer>(surface)->addChild(wrapper);
        return wrapper;
    }
    static void send(const platform::display::SpritePtr& target, const std::string& type)
    {
        MouseEvent event(type);
        target->dispatchEvent(event);
    }

    std::shared_ptr<app::Grid> grid;
};

// A toolbar button with an icon, made a toggle as the toolbar makes its window buttons.
std::shared_ptr<ui::IconButton> toolbarButton()
{
    auto button = ui::IconButton::create(nullptr, platform::display::BitmapData::create(16, 16, true, 0xFF808080));
    button->set_toggle(true);
    return button;
}

bool marked(const ui::IconButton& button)
{
    return button.get_tag() == 1 && button.get_selected() && !button.icon->colorTransform().isIdentity();
}

bool unmarked(const ui::IconButton& button)
{
    return button.get_tag() == 0 && !button.get_selected() && button.icon->colorTransform().isIdentity();
}

// A window opened from the toolbar, as the toolbar opens its windows: in the grid, recorded by both.
std::shared_ptr<ui::PopUp> openFromToolbar(app::Grid& grid, ui::IconButton& button)
{
    auto& toolbar = *app::Grid::toolbar;
    if (!toolbar.activateButton(&button)) return nullptr;
    auto window = ui::PopUp::create();
    grid.addChild(window);
    grid.currentWindow = window;
    toolbar.currentPop = window;
    return window;
}

} // namespace

TEST_F(GridHooks, ObjectListenersFollowTheCurrentLevelInBuildModeAndSelectTheHoveredObject)
{
    testsupport::LogCapture log;
    loadGame();
    auto first = current();
    auto surface = first->surfaceDisplay();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(listening(surface));
    EXPECT_EQ(app::Grid::get_editingLayer(), app::Grid::LAYER_FG);

    core::IEntity* rock = first->entities.begin()->second.get();
    core::IEntity* other = std::next(first->entities.begin())->second.get();
    auto rockSprite = objectSprite(surface, rock);
    auto otherSprite = objectSprite(surface, other);
    auto* layer = std::dynamic_pointer_cast<platform::display::DisplayObjectContainer>(surface).get();

    // Over an object: it is selected, glows and is drawn above its neighbours.
    send(rockSprite, MouseEvent::MOUSE_OVER);
    EXPECT_EQ(grid->get_selectedEntity(), rock);
    ASSERT_EQ(rockSprite->filters().size(), 1u);
    auto glow = std::dynamic_pointer_cast<platform::display::GlowFilter>(rockSprite->filters()[0]);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->color(), components::Style::HIGHLIGHT1 & 0xFFFFFF);
    EXPECT_EQ(glow->blurX(), 4);
    EXPECT_EQ(glow->blurY(), 5);
    EXPECT_EQ(glow->strength(), 2);
    EXPECT_EQ(layer->getChildAt(layer->numChildren() - 1), rockSprite);
    // A second object does not take the selection while one is selected.
    send(otherSprite, MouseEvent::MOUSE_DOWN);
    EXPECT_EQ(grid->get_selectedEntity(), rock);
    EXPECT_TRUE(otherSprite->filters().empty());
    EXPECT_TRUE(log.contains("skip entity select - open:false selected:true"));
    // Leaving it ends the selection, unless a window over the grid holds it.
    grid->currentWindow = platform::display::Sprite::create();
    send(rockSprite, MouseEvent::MOUSE_OUT);
    EXPECT_EQ(grid->get_selectedEntity(), rock);
    grid->currentWindow = nullptr;
    send(rockSprite, MouseEvent::MOUSE_OUT);
    EXPECT_EQ(grid->get_selectedEntity(), nullptr);
    EXPECT_TRUE(rockSprite->filters().empty());
    send(otherSprite, MouseEvent::MOUSE_DOWN);
    EXPECT_EQ(grid->get_selectedEntity(), other);

    // Switching levels takes the listeners off the old level before it unloads and puts them on the new one
    // once its objects are in.
    game::LevelPtr second = world->levels[1];
    world->set_level(second);
    EXPECT_TRUE(deaf(surface));
    ASSERT_TRUE(stepUntil([&] { return second->get_loaded(); }));
    EXPECT_TRUE(listening(second->surfaceDisplay()));
    send(rockSprite, MouseEvent::MOUSE_OUT);
    EXPECT_EQ(grid->get_selectedEntity(), other) << "the old level's objects no longer reach the grid";

    // Unloading the game leaves no listener behind.
    world->unload();
    EXPECT_TRUE(deaf(second->surfaceDisplay()));
}

TEST_F(GridHooks, PlayModeLoadsLeaveTheObjectLayerAlone)
{
    app::Builder::mode = app::Builder::PLAY_MODE;
    loadGame();
    EXPECT_TRUE(deaf(current()->surfaceDisplay()));
}

TEST_F(GridHooks, TheStartHintGoesForGoodOnceAGameWithObjectTypesIsRead)
{
    ASSERT_NE(app::Grid::hint, nullptr);
    EXPECT_EQ(app::Grid::hint->get_text(), "Click anywhere to create a new game object");
    EXPECT_EQ(app::Grid::hint->parent(), grid.get());
    EXPECT_GT(app::Grid::hint->width(), 0);
    EXPECT_EQ(app::Grid::hint->x(), int((app::Builder::WIDTH - app::Grid::hint->width()) / 2));

    loadGame(false);
    ASSERT_NE(app::Grid::hint, nullptr) << "a game without object types keeps the hint";
    EXPECT_EQ(app::Grid::hint->parent(), grid.get());

    auto hint = app::Grid::hint;
    loadGame(true);
    EXPECT_EQ(app::Grid::hint, nullptr);
    EXPECT_EQ(hint->parent(), nullptr);
    loadGame(false);
    EXPECT_EQ(app::Grid::hint, nullptr) << "a removed hint never comes back";
}

TEST_F(GridHooks, ClosingAToolbarWindowUnmarksItsButtonAndPutsTheCursorUnderThePointer)
{
    loadGame();
    auto& toolbar = *app::Grid::toolbar;
    auto library = toolbarButton();
    toolbar.libraryBtn = library;
    auto window = openFromToolbar(*grid, *library);
    ASSERT_TRUE(window);
    EXPECT_TRUE(marked(*library));
    EXPECT_EQ(library->icon->colorTransform().color(), components::Style::HIGHLIGHT1);

    // The world scrolled 37 pixels left of the stage's corner; the pointer rests at (10, 45) over a window.
    world->setX(-37);
    world->setY(0);
    stage->handleInput(testsupport::mouseMotion(10, 45));
    grid->onMouseMove(nullptr);
    EXPECT_EQ(grid->cursor->x(), 0) << "an open window keeps the cursor where it was";

    window->close(nullptr);
    EXPECT_EQ(window->parent(), nullptr);
    EXPECT_EQ(toolbar.currentPop, nullptr);
    EXPECT_EQ(grid->currentWindow, nullptr);
    EXPECT_TRUE(unmarked(*library));
    // The cell under the pointer starts 5 pixels left of the screen's edge: level cell (1, 1).
    EXPECT_EQ(grid->cursor->x(), -5);
    EXPECT_EQ(grid->cursor->y(), 32);
    EXPECT_TRUE(grid->cursor->visible());
    EXPECT_EQ(grid->cellX, 1);
    EXPECT_EQ(grid->cellY, 1);
    toolbar.libraryBtn.reset();
}

TEST_F(GridHooks, TheToolbarKeepsOneWindowOpenAndMarksItsButton)
{
    loadGame();
    auto& toolbar = *app::Grid::toolbar;
    auto library = toolbarButton(), levels = toolbarButton(), ok = toolbarButton();
    toolbar.libraryBtn = library;
    toolbar.levelsBtn = levels;
    toolbar.okBtn = ok;

    // Another button's window closes the open one first and moves the mark.
    auto first = openFromToolbar(*grid, *library);
    auto second = openFromToolbar(*grid, *levels);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(toolbar.currentPop, second);
    EXPECT_EQ(grid->currentWindow, second);
    EXPECT_TRUE(unmarked(*library));
    EXPECT_TRUE(marked(*levels));

    // The marked button again closes its window, opens nothing and leaves no mark.
    EXPECT_EQ(openFromToolbar(*grid, *levels), nullptr);
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_EQ(toolbar.currentPop, nullptr);
    EXPECT_EQ(grid->currentWindow, nullptr);
    for (const auto& b : {library, levels, ok}) EXPECT_TRUE(unmarked(*b));

    // "Done Cloning" is marked green.
    EXPECT_TRUE(toolbar.activateButton(ok.get()));
    EXPECT_TRUE(marked(*ok));
    EXPECT_EQ(ok->icon->colorTransform().color(), ui::Toolbar::GREEN);
    toolbar.libraryBtn.reset();
    toolbar.levelsBtn.reset();
    toolbar.okBtn.reset();
}

TEST_F(GridHooks, AResetThatClosesWindowsClosesTheGridsPopUpOnly)
{
    loadGame();
    auto level = current();

    auto popUp = ui::PopUp::create();
    grid->addChild(popUp);
    grid->currentWindow = popUp;
    level->reset(false);
    EXPECT_EQ(grid->currentWindow, popUp) << "live play keeps the window";
    EXPECT_EQ(popUp->parent(), grid.get());

    stage->setFocus(popUp.get());
    level->reset(true);
    EXPECT_EQ(grid->currentWindow, nullptr);
    EXPECT_EQ(popUp->parent(), nullptr);
    EXPECT_EQ(stage->focus(), nullptr) << "the keyboard goes back to the stage";

    // Another kind of window over the grid stays open.
    auto window = platform::display::Sprite::create();
    grid->addChild(window);
    grid->currentWindow = window;
    level->reset(true);
    EXPECT_EQ(grid->currentWindow, window);
    EXPECT_EQ(window->parent(), grid.get());
}
