// What every HUD node shares, shown with the Bar (its component needs no font): where the component appears
// and what is saved, the editor drag, when the entity class shows and removes components, and the mode resets.

#include "HudFixture.h"
#include "app/Builder.h"
#include "app/Grid.h"
#include "logic/hud/Bar.h"
#include "platform/display/Sprite.h"

using namespace hudtest;
using logic::hud::Bar;

namespace {

// Drives editor drags the way a user would: presses and releases go through the stage's input
// handling, while the movement between them is fed straight to Sprite::updateDrag. Both use stage
// coordinates, which agree with the HUD layer's because openLevel puts the world at the origin.
class HudBase : public HudTest {
protected:
    // The pointer's stage position over the component's bar (inside its fill at the default value).
    static std::pair<int, int> grip(const Bar& bar)
    {
        auto p = bar.get_comp()->localToGlobal({5, 3});
        return {int(p.x), int(p.y)};
    }
    void press(int x, int y)
    {
        // The motion goes first so that the pointer is already at the spot when the button goes
        // down.
        stage->handleInput(testsupport::mouseMotion(x, y));
        stage->handleInput(testsupport::mouseButton(true, x, y));
    }
    void release(int x, int y) { stage->handleInput(testsupport::mouseButton(false, x, y)); }
};

} // namespace

TEST_F(HudBase, StoredPlaceIsTheScreenPlaceFromVersionTwoAndShiftedBeforeIt)
{
    struct Case {
        int version;
        double x, y;
    };
    // Version 1 shifts the stored place by 320 to the left and 160 up: 120 - 320 = -200 and 40 -
    // 160 = -120.
    for (const Case& c : {Case{2, 120, 40}, Case{1, -200, -120}}) {
        SCOPED_TRACE(c.version);
        world->quarvelVersion = c.version;
        auto cls = makeClass();
        Value stored = record(Bar::TYPE, "bar" + std::to_string(c.version), 1, 1, {{"comp_x", 120}, {"comp_y", 40}});
        auto bar = addNode<Bar>(*cls, Bar::TYPE, &stored);
        ASSERT_NE(bar, nullptr);
        // True in the first round only, so the version 2 node exists before the level, while the
        // version 1 node is added with the level already open.
        if (!current()) {
            EXPECT_EQ(bar->get_comp(), nullptr) << "no level yet";
            openLevel();
        }
        place(cls, 100 + c.version);
        ASSERT_TRUE(onScreen(*bar));
        EXPECT_EQ(bar->get_comp()->x(), c.x);
        EXPECT_EQ(bar->get_comp()->y(), c.y);
        // A save without a move writes the stored place back.
        Value saved = bar->data();
        // In the version 1 round the component stands at -200, -120, yet the stored 120, 40 is
        // saved; otherwise each load and save would shift the bar further.
        EXPECT_EQ(saved["comp_x"], 120);
        EXPECT_EQ(saved["comp_y"], 40);
    }
}

TEST_F(HudBase, AnEditorDragStoresWholePixelsAndSavesTheGraphOnce)
{
    openLevel();
    app::Builder::mode = app::Builder::BUILD_MODE;
    auto cls = makeClass();
    auto bar = addNode<Bar>(*cls, Bar::TYPE);
    ASSERT_TRUE(onScreen(*bar)) << "a node added while a level is open shows at once";
    // Moves the component without touching the node's held place. The 30 read back from the node
    // after a purely horizontal drag shows that the release takes both coordinates from the
    // component.
    bar->get_comp()->move(40, 30);
    testsupport::LogCapture log;
    auto [x, y] = grip(*bar);
    press(x, y);
    EXPECT_EQ(platform::display::Sprite::draggedSprite(), bar->get_comp().get());
    EXPECT_FALSE(app::Grid::get_cursorVisible()) << "the grid's cell cursor hides while a HUD part moves";
    // The component goes to 40 + 15.6 = 55.6, and the release stores 55.
    platform::display::Sprite::updateDrag(x + 15.6, y);
    release(x + 15, y);
    EXPECT_EQ(platform::display::Sprite::draggedSprite(), nullptr);
    EXPECT_TRUE(app::Grid::get_cursorVisible());
    EXPECT_EQ(bar->get_comp()->x(), 55) << "15.6 px to the right, truncated";
    EXPECT_EQ(bar->get_comp_x(), 55);
    EXPECT_EQ(bar->get_comp_y(), 30);
    auto saves = savedGraphs(log);
    ASSERT_EQ(saves.size(), 1u);
    // Version 1 is the answer openLevel prepared for a new graph, so the save went through the
    // service and its reply was applied to the class.
    EXPECT_EQ(cls->behaviorComponent->version, 1) << "the service's answer arrived";
    EXPECT_NE(Json::stringify(saves[0]).find("\"comp_x\":55"), std::string::npos) << Json::stringify(saves[0]);
    EXPECT_TRUE(log.contains("ui node mouse down:Bar " + bar->get_id()));

    // A press and release without movement saves nothing.
    testsupport::LogCapture still;
    // The bar now stands 15 pixels further right, so the press has to follow it.
    press(x + 15, y);
    release(x + 15, y);
    EXPECT_TRUE(savedGraphs(still).empty());
    EXPECT_EQ(bar->get_comp()->x(), 55);
}

TEST_F(HudBase, InPlayAPressOnlyLogsAndBackInTheEditorTheComponentDragsAgain)
{
    openLevel();
    auto cls = makeClass();
    auto bar = addNode<Bar>(*cls, Bar::TYPE);
    app::Builder::mode = app::Builder::PLAY_MODE;
    logic::Node::resetAll(false);
    // A known position, so that any movement by the drag update below would show.
    bar->get_comp()->move(40, 30);
    {
        testsupport::LogCapture log;
        // The bar lets the mouse through in play: the press reaches it only when sent to it directly.
        EXPECT_FALSE(bar->get_comp()->mouseEnabled());
        platform::events::MouseEvent down(platform::events::MouseEvent::MOUSE_DOWN);
        bar->get_comp()->dispatchEvent(down);
        // Would move the component if the press had started a drag; x staying at 40 shows that
        // none began.
        platform::display::Sprite::updateDrag(100, 100);
        EXPECT_EQ(bar->get_comp()->x(), 40);
        EXPECT_TRUE(log.contains("ui node mouse down:"));
        release(100, 100);
        EXPECT_TRUE(savedGraphs(log).empty());
    }
    app::Builder::mode = app::Builder::BUILD_MODE;
    logic::Node::resetAll(true);
    EXPECT_TRUE(bar->get_comp()->mouseEnabled());
    testsupport::LogCapture log;
    auto [x, y] = grip(*bar);
    press(x, y);
    platform::display::Sprite::updateDrag(x + 10, y + 5);
    release(x + 10, y + 5);
    // The drag adds 10 and 5 to the 40, 30 set during play, a position the reset to the editor
    // left alone.
    EXPECT_EQ(bar->get_comp()->x(), 50);
    EXPECT_EQ(bar->get_comp()->y(), 35);
    EXPECT_EQ(savedGraphs(log).size(), 1u);
}

TEST_F(HudBase, ResetGivesTheHandAndTheMouseInTheEditorOnlyAndComponentsStay)
{
    openLevel();
    auto cls = makeClass();
    auto bar = addNode<Bar>(*cls, Bar::TYPE);
    // Play, editor, play: the last round checks that the editor's mouse settings are taken back,
    // not just absent at the start.
    for (bool editing : {false, true, false}) {
        SCOPED_TRACE(editing);
        logic::Node::resetAll(editing);
        auto& comp = *bar->get_comp();
        EXPECT_EQ(comp.buttonMode(), editing);
        EXPECT_EQ(comp.mouseEnabled(), editing);
        EXPECT_EQ(comp.mouseChildren(), editing);
        EXPECT_TRUE(onScreen(*bar));
    }
}

TEST_F(HudBase, ComponentComesWithTheClassesEntitiesAndNeverForABackgroundClass)
{
    // The layer number decides the outcome: 1 is an ordinary class, 0 the background and 2 the UI
    // layer.
    auto hero = makeClass(1, "Hero");
    auto sky = makeClass(0, "Sky");
    auto hudClass = makeClass(2, "Panel");
    Value stored = record(Bar::TYPE, "hb", 1, 1, {{"val", 5}, {"max", 10}, {"comp_x", 12}, {"comp_y", 8}});
    auto bar = addNode<Bar>(*hero, Bar::TYPE, &stored);
    auto skyBar = addNode<Bar>(*sky, Bar::TYPE);
    auto uiBar = addNode<Bar>(*hudClass, Bar::TYPE);
    // Opened after the nodes were added, so their components have to wait for an entity of their
    // class.
    openLevel();
    EXPECT_EQ(uiLayer()->numChildren(), 0) << "nothing before an entity enters";

    auto first = place(hero, 1);
    auto second = place(hero, 2);
    place(sky, 3);
    place(hudClass, 4);
    EXPECT_TRUE(onScreen(*bar));
    EXPECT_TRUE(onScreen(*uiBar)) << "UI-layer entities show their class's components";
    EXPECT_EQ(skyBar->get_comp(), nullptr) << "background entities never do";
    // One component for Hero and one for Panel: the second Hero entity adds no second bar, because
    // components belong to the class's nodes and not to its entities.
    EXPECT_EQ(uiLayer()->numChildren(), 2);

    // One of two entities leaves: the component goes all the same, and a fresh one comes with the next entity.
    current()->removeEntity(first);
    // The second Hero entity is still in the level at this point.
    EXPECT_EQ(bar->get_comp(), nullptr);
    EXPECT_EQ(uiLayer()->numChildren(), 1);
    // Set while no component exists; the fresh one must take 8 from the node, along with the
    // stored place 12, 8.
    bar->set_val(8);
    place(hero, 5);
    ASSERT_TRUE(onScreen(*bar));
    EXPECT_EQ(bar->get_comp()->x(), 12);
    EXPECT_EQ(bar->get_comp()->y(), 8);
    EXPECT_DOUBLE_EQ(bar->bar()->get_value(), 8);
    (void)second;
}

TEST_F(HudBase, DeletingTheNodeTakesItsComponentOffAtOnceAndTheClassForgetsIt)
{
    openLevel();
    auto cls = makeClass();
    auto bar = addNode<Bar>(*cls, Bar::TYPE);
    ASSERT_TRUE(onScreen(*bar));
    // Holds the component past the node's cleanup, so that its missing parent can still be
    // checked.
    auto comp = bar->get_comp();
    bar->cleanup();
    EXPECT_EQ(comp->parent(), nullptr);
    EXPECT_EQ(uiLayer()->numChildren(), 0);
    EXPECT_EQ(cls->uiElements.size(), 0u);
    // An entity entering is what makes a class show its components, so this would bring the bar
    // back if the class still listed it.
    place(cls, 9);
    EXPECT_EQ(uiLayer()->numChildren(), 0) << "a deleted node shows nothing again";
}

TEST_F(HudBase, AReleaseAfterTheComponentOrNodeWentSavesNothing)
{
    struct Case {
        const char* name;
        std::function<void(core::EntityClass&, Bar&)> drop;
    };
    // Two ways to lose the component in mid-drag: the class takes it off and the node lives on, or
    // the node itself is cleaned up.
    const Case cases[] = {
        {"component removed", [](core::EntityClass& c, Bar&) { c.removeUI(); }},
        {"node deleted", [](core::EntityClass&, Bar& b) { b.cleanup(); }},
    };
    openLevel();
    app::Builder::mode = app::Builder::BUILD_MODE;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cls = makeClass();
        auto bar = addNode<Bar>(*cls, Bar::TYPE);
        bar->get_comp()->move(60, 60);
        auto [x, y] = grip(*bar);
        press(x, y);
        platform::display::Sprite::updateDrag(x + 20, y);
        // Capture starts before the drop, so a save made by the removal itself would be caught as
        // well as one made by the release.
        testsupport::LogCapture log;
        c.drop(*cls, *bar);
        EXPECT_EQ(platform::display::Sprite::draggedSprite(), nullptr) << "the drag ends with the component";
        release(x + 20, y);
        EXPECT_TRUE(savedGraphs(log).empty());
        // The drag had already moved the component by 20, but the node's place is written on
        // release, so it keeps the palette's 0.
        EXPECT_EQ(bar->get_comp_x(), 0) << "the held place is unchanged";
    }
}

TEST_F(HudBase, SavingWithoutAComponentWritesTheHeldPlace)
{
    // Under version 1 a shown component would be shifted; with no level there is none, and the
    // held place is saved unshifted.
    world->quarvelVersion = 1;
    auto cls = makeClass();
    Value stored = record(Bar::TYPE, "held", 1, 1, {{"comp_x", 120.9}, {"comp_y", -40.2}});
    auto bar = addNode<Bar>(*cls, Bar::TYPE, &stored);
    ASSERT_EQ(bar->get_comp(), nullptr);
    Value saved = bar->data();
    EXPECT_EQ(saved["comp_x"], 120) << "truncated toward zero when read";
    // Rounding down would give -41, so the negative value tells truncation from flooring.
    EXPECT_EQ(saved["comp_y"], -40);
}

TEST_F(HudBase, AttachingAnEntityShowsItsClassesComponentsAndDetachingTakesThemOff)
{
    openLevel();
    auto carrier = makeClass(1, "Carrier");
    auto rider = makeClass(1, "Rider");
    auto bar = addNode<Bar>(*rider, Bar::TYPE);
    // Adding the node with a level open showed the bar at once; it is taken off so that its return
    // can be credited to the attach.
    rider->removeUI();
    ASSERT_EQ(bar->get_comp(), nullptr);
    auto host = place(carrier, 1);
    // Created directly and not through place(), which would insert it into the level and show the
    // components before the attach.
    auto passenger = core::Entity::create(rider, 0, 0, rider->get_image()->clone(), current()->id);
    host->attach(passenger);
    EXPECT_TRUE(onScreen(*bar));
    host->detach(passenger);
    // Detaching clears the bar although the host stays in the level; the carrier class has no HUD
    // nodes, so the layer ends up empty.
    EXPECT_EQ(bar->get_comp(), nullptr);
    EXPECT_EQ(uiLayer()->numChildren(), 0);
}
