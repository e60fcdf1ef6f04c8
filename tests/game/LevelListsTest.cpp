/*
 * Puts entities into a loaded level and checks where the level files them: one map per layer, the
 * cell map, and the smart and dynamic lists that the frame walk uses. The fixture loads the level
 * with an empty entity answer, so the entities a test finds there are those it inserted itself.
 * The fake classes, surface and simulator count the calls they receive, and the tests compare
 * those counts with the level's own lists after each insert or removal. frames(n) steps the world,
 * so thinking, rendering and the fading of highlights can be checked only after it. Settings held
 * in statics, such as the edited layer or the live flag, outlast a test and are put back by hand.
 */
#include "GameFixture.h"
#include "core/EntityClass.h"
#include "core/ParticleEmitter.h"
#include "events/DespawnEvent.h"
#include "logic/Link.h"
#include "logic/LiveMode.h"
#include "sim/NapePhysics.h"
#include "support/SyntheticInput.h"
#include "util/NetworkRegistry.h"

using namespace gametest;

namespace {

class LevelLists : public GameTest {
protected:
    // The entity answer has to be registered before set_level, because making the level current
    // starts its load. The single frame then finds the empty list and finishes loading. The
    // assertion stops a test early if that did not happen.
    void SetUp() override
    {
        GameTest::SetUp();
        packaged();
        reply("entity", 1, "for_level", JsonValue::array());
        JsonValue record = {{"id", 1}, {"name", "L"}};
        level = game::Level::create(&record);
        world->levels.push_back(level);
        world->set_level(level);
        frames(1);
        ASSERT_TRUE(level->get_loaded());
        surface = std::static_pointer_cast<FakeSurface>(level->renderSurface);
    }
    // Takes cells and converts them to pixels at 32 per cell, so cell (4, 7) becomes (128, 224).
    // The id is set before the insert so that the level sees the final one while filing; its sign
    // later decides what removal does with the entity.
    std::shared_ptr<FakeEntity> place(const std::shared_ptr<FakeClass>& c, int id, int cellX = 0, int cellY = 0)
    {
        auto e = FakeEntity::make(c, cellX * 32, cellY * 32, level->id);
        e->set_id(id);
        level->insert(e);
        return e;
    }
    // Compares pointers, so another entity with the same id does not count as a match.
    static bool in(const std::vector<game::Level::EntityPtr>& list, const std::shared_ptr<FakeEntity>& e)
    {
        return std::find(list.begin(), list.end(), e) != list.end();
    }

    game::LevelPtr level;
    std::shared_ptr<FakeSurface> surface;
};

} // namespace

TEST_F(LevelLists, EachEntityIsFiledByItsClassesLayersAndBehaviour)
{
    auto grand = FakeClass::named(1, "Grand");
    auto parent = FakeClass::named(2, "Parent");
    auto mover = FakeClass::named(3, "Mover");
    mover->moves = true;
    // This class asks for everything at once: global persistence, movement and behaviours. Its row
    // expects none of them to take effect, which shows that layer 0 overrides all three.
    auto sky = FakeClass::named(4, "Sky", 0);
    sky->persistence = "global";
    sky->moves = true;
    sky->behaviors = true;
    auto hud = FakeClass::named(5, "Hud", 2);
    auto heir = FakeClass::named(6, "Heir");
    heir->moves = true;
    // The behaviours sit two steps up the chain, heir to parent to grand, so a lookup that stopped
    // at the direct parent would file the heir as dynamic. The links are plain pointers; the local
    // shared pointers keep the classes alive.
    parent->parent = grand.get();
    heir->parent = parent.get();
    grand->behaviors = true;
    auto plain = FakeClass::named(7, "Plain");
    auto networked = FakeClass::named(8, "Net");
    networked->network = true;

    struct Case {
        const char* name;
        std::shared_ptr<FakeClass> c;
        bool attached;
        const game::Level::EntityMap* map;
        // Index into the surface's shown lists: 0 for the background, 1 for ordinary entities, 2
        // for the UI.
        int surfaceMap;
        bool smart, dynamic, body;
    };
    const Case cases[] = {
        {"background: drawn only", sky, false, &level->bgEntities, 0, false, false, false},
        {"moving without behaviour: dynamic", mover, false, &level->entities, 1, false, true, true},
        {"behaviour on the grandparent: smart only", heir, false, &level->entities, 1, true, false, true},
        {"attached: smart", plain, true, &level->entities, 1, true, false, true},
        {"networked: smart", networked, false, &level->entities, 1, true, false, true},
        {"still and plain: neither", plain, false, &level->entities, 1, false, false, true},
        {"UI", hud, false, &level->uiEntities, 2, false, false, true},
    };
    // Serves merely as something to be attached to. The plain class lands in neither list by
    // itself, so the smart result of the attached row can come from attachedTo alone.
    FakeEntity anchor;
    int id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = FakeEntity::make(c.c, 32, 64, 1);
        e->set_id(id++);
        if (c.attached) e->attachedTo = &anchor;
        EXPECT_TRUE(level->insert(e));
        EXPECT_NE(c.map->get(e->get_key()), nullptr);
        auto& shown = surface->shown[c.surfaceMap];
        EXPECT_NE(std::find(shown.begin(), shown.end(), e.get()), shown.end());
        EXPECT_EQ(in(level->smartObjects, e), c.smart);
        EXPECT_EQ(in(level->dynamicObjects, e), c.dynamic);
        EXPECT_EQ(e->bodies, c.body ? 1 : 0);
        // The background row matters most here, since its class is set to global persistence and
        // must still stay out of globals.
        EXPECT_FALSE(game::Level::globals.get(e)) << "only non-background entities are filed as persistent";
    }
    EXPECT_EQ(sky->uiRefreshes, 0);
    EXPECT_EQ(hud->uiRefreshes, 1);
}

TEST_F(LevelLists, SmartAndDynamicNeverHoldTheSameEntity)
{
    auto mover = FakeClass::named(3, "Mover");
    mover->moves = true;
    auto e = place(mover, 1);
    ASSERT_TRUE(in(level->dynamicObjects, e));
    // The first call moves the entity from the dynamic list to the smart one. The second must
    // change nothing, otherwise the entity would be listed twice and the count below would be 2.
    level->makeSmartObject(e);
    level->makeSmartObject(e);
    EXPECT_EQ(std::count(level->smartObjects.begin(), level->smartObjects.end(), e), 1);
    EXPECT_FALSE(in(level->dynamicObjects, e));
    // The class moves, which would normally qualify the entity as dynamic; being smart already has
    // to keep it out.
    level->handleDynamic(e);
    EXPECT_FALSE(in(level->dynamicObjects, e));
}

TEST_F(LevelLists, CellsCoverTheClassSizeOnTheEditedLayer)
{
    auto big = FakeClass::named(3, "Big");
    big->cols = 2;
    big->rows = 3;
    auto e = place(big, 1, 4, 7);
    app::Grid::set_editingLayer(app::Grid::LAYER_FG);
    // The entity is 2 by 3 cells at (4, 7), so it covers x 4 to 5 and y 7 to 9. The loops go one
    // cell further on each side: 20 cells are asked and 6 must answer with the entity.
    for (int x = 3; x <= 6; ++x)
        for (int y = 6; y <= 10; ++y) {
            bool covered = x >= 4 && x <= 5 && y >= 7 && y <= 9;
            EXPECT_EQ(level->cellContents(x, y) == e, covered) << x << "," << y;
        }
    app::Grid::set_editingLayer(app::Grid::LAYER_BG);
    EXPECT_EQ(level->cellContents(4, 7), nullptr) << "only the edited layer is asked";
    // cellContents looks at the edited layer, so without this the lookup after the delete would
    // give null even if the delete had done nothing.
    app::Grid::set_editingLayer(app::Grid::LAYER_FG);

    level->deleteSpaceMap(e, game::Level::MAP_FG);
    // (5, 9) is the corner opposite the entity's own cell, which shows that the delete clears more
    // than the cell it stands on.
    EXPECT_EQ(level->cellContents(5, 9), nullptr);

    // This entity was not inserted, so its cells do not hold it. That case and the null one must
    // each end in a log line and leave the test running.
    auto stray = FakeEntity::make(big, 40 * 32, 40 * 32, 1);
    testsupport::LogCapture log;
    level->deleteSpaceMap(stray, game::Level::MAP_FG);
    level->deleteSpaceMap(nullptr, game::Level::MAP_FG);
    EXPECT_TRUE(log.hasMessage("ERROR - cannot delete entity from bogus spacemap"));
    EXPECT_TRUE(log.hasMessage("ERROR - cannot delete bogus entity from spacemap"));
}

TEST_F(LevelLists, DestroyingInPlayKeepsStoredObjectsAsZombiesAndReleasesTransientOnes)
{
    auto hero = FakeClass::named(3, "Hero");
    hero->behaviors = true;
    int despawns = 0;
    std::vector<game::Level::EntityPtr> despawned;
    // The despawn event is dispatched on the class, so one listener sees all three entities leave.
    // The cast relies on DESPAWNED carrying a DespawnEvent.
    hero->addEventListener(events::DespawnEvent::DESPAWNED, [&](platform::events::Event& e) {
        ++despawns;
        despawned.push_back(static_cast<events::DespawnEvent&>(e).entity);
    });
    // The sign of the id decides the outcome: 5 is kept as a zombie for a later reset, -3 is
    // cleaned up at once, and 0 gets neither treatment. All three still leave the map and the
    // smart list and send a despawn event.
    auto stored = place(hero, 5, 1, 1);
    auto transient = place(hero, -3, 2, 1);
    auto unsaved = place(hero, 0, 3, 1);
    for (const auto& e : {stored, transient, unsaved}) {
        // Set by hand so that finding it false afterwards proves that the removal stopped the
        // entity.
        e->running = true;
        level->removeFromGame(e);
        EXPECT_FALSE(e->running);
        EXPECT_EQ(level->entities.get(e->get_key()), nullptr);
        EXPECT_FALSE(in(level->smartObjects, e));
    }
    EXPECT_EQ(despawns, 3);
    EXPECT_EQ(despawned[0], stored);
    EXPECT_TRUE(stored->zombie);
    EXPECT_EQ(level->zombies, std::vector<game::Level::EntityPtr>{stored});
    EXPECT_EQ(stored->cleanups, 0);
    EXPECT_FALSE(transient->zombie);
    EXPECT_EQ(transient->cleanups, 1);
    EXPECT_FALSE(unsaved->zombie);
    EXPECT_EQ(unsaved->cleanups, 0) << "id 0 is neither kept nor released";
}

TEST_F(LevelLists, ADestroyedUIEntityStopsRunningItsGraph)
{
    auto hud = FakeClass::named(5, "Hud", 2);
    hud->behaviors = true;
    // Neither id leads to a zombie, so both take the paths on which the level keeps no hold on the
    // entity.
    for (int id : {0, -4}) {
        auto e = place(hud, id);
        ASSERT_TRUE(in(level->smartObjects, e));
        level->removeFromGame(e);
        EXPECT_FALSE(in(level->smartObjects, e));
        EXPECT_EQ(level->uiEntities.get(e->get_key()), nullptr);
        // The count is taken after the removal, so a single further think in the next frame would
        // show up as a difference.
        int thinks = e->thinks;
        frames(1);
        EXPECT_EQ(e->thinks, thinks) << "id " << id;
    }
    // removeUiEntity alone leaves the frame lists alone.
    auto kept = place(hud, 7);
    level->removeUiEntity(kept);
    // Code that wants a UI entity to stop thinking therefore has to take it out of the smart list
    // as well, as removeFromGame does above.
    EXPECT_TRUE(in(level->smartObjects, kept));
}

TEST_F(LevelLists, OnlyEntitiesWithABodyHaveItDestroyedWhenTheyLeave)
{
    // The physics world logs a null body as an error: a level unloading objects without bodies (a HUD
    // label, a scenery object) must not hand it theirs.
    auto sim = std::static_pointer_cast<FakeSim>(level->simulator);
    auto scenery = FakeClass::named(3, "Scenery");
    auto hud = FakeClass::named(5, "Hud", 2);
    auto bodied = place(scenery, 1, 1, 1);
    // Of the three entities removed below, this one alone is given a physics object. A count of 3
    // would mean that the null bodies of the other two had been passed on as well.
    bodied->physics = std::make_shared<sim::NapePhysics>(32, 32);
    for (const auto& e : {place(scenery, 2, 2, 1), place(hud, 3), bodied}) level->removeEntity(e);
    EXPECT_EQ(sim->destroyed, 1);
}

TEST_F(LevelLists, RemovalDuringTheFrameWalkSkipsTheEntityMovingIntoTheSlot)
{
    auto hero = FakeClass::named(3, "Hero");
    hero->behaviors = true;
    // The smart list starts as a, b, c. When a removes itself at index 0, b slides into that slot
    // while the walk goes on to index 1, which now holds c. So b misses this frame and thinks in
    // the next one.
    auto a = place(hero, -1), b = place(hero, -2), c = place(hero, -3);
    std::weak_ptr<FakeEntity> weakA = a;
    // The lambda is stored in the entity itself, so it captures a raw pointer: a shared one would
    // form a cycle and weakA could not expire. It returns straight after the removal because the
    // list has changed under the loop's iterators.
    a->onThink = [this, raw = a.get()](double) {
        for (const auto& e : level->smartObjects)
            if (e.get() == raw) return level->removeFromGame(e);
    };
    // Drops the test's own reference, leaving the level's lists to decide how long the entity
    // lives.
    a.reset();
    frames(1);
    EXPECT_TRUE(weakA.expired()) << "a transient entity destroyed in its own think is released after it";
    EXPECT_EQ(b->thinks, 0) << "b moved into a's slot during the walk";
    EXPECT_EQ(c->thinks, 1);
    frames(1);
    EXPECT_EQ(b->thinks, 1);
}

TEST_F(LevelLists, EditorRemovalAndEmitters)
{
    auto hero = FakeClass::named(3, "Hero");
    auto picked = place(hero, 8);
    // Without the second argument, clearing a cell merely picks the object up and leaves it
    // usable; passing true destroys it too.
    level->cellClear(picked);
    EXPECT_EQ(picked->destroys, 0);
    EXPECT_TRUE(level->insert(picked)) << "a picked-up object can be dropped again";
    level->cellClear(picked, true);
    EXPECT_EQ(picked->destroys, 1);
    testsupport::LogCapture log;
    level->cellClear(nullptr);
    EXPECT_TRUE(log.hasMessage("Error: cannot remove null entity"));

    // An emitter enters the current level when it is made and leaves with the level's unload.
    auto sparks = core::EntityClass::create(platform::display::BitmapData::create(8, 8, true, 0xFFFFFFFF), 1);
    // The id is set before the class enters the library, because the emitters below are made from
    // that id.
    sparks->set_id(50);
    world->library.insert(sparks);
    auto one = core::ParticleEmitter::create(50);
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(level->emitters.size(), 1u);
    EXPECT_EQ(level->emitters[0], one);
    auto other = core::ParticleEmitter::create(50);
    ASSERT_EQ(level->emitters.size(), 2u);
    // The local shared pointer keeps the emitter alive after the first call, so the second call
    // passes a valid pointer that is simply absent from the list.
    level->removeEmitter(other.get());
    level->removeEmitter(other.get());
    EXPECT_EQ(level->emitters, std::vector<std::shared_ptr<core::ParticleEmitter>>{one})
        << "removing one that is no longer in the list changes nothing";
    // One frame runs before the pause and one during it, so the unload meets an emitter that has
    // been through both states.
    frames(1);
    world->pause();
    frames(1);
    world->unloadLevel();
    EXPECT_TRUE(level->emitters.empty());
}

TEST_F(LevelLists, DebugViewAndPointer)
{
    auto sim = std::static_pointer_cast<FakeSim>(level->simulator);
    level->set_debug(true);
    // Switching debug on twice must not add the simulator as a child a second time; switching it
    // off twice at the end must be just as harmless.
    level->set_debug(true);
    EXPECT_EQ(std::count(level->children().begin(), level->children().end(), sim), 1);
    int renders = sim->renders;
    frames(1);
    EXPECT_EQ(sim->renders, renders + 1);
    level->set_debug(false);
    EXPECT_EQ(sim->parent(), nullptr);
    level->set_debug(false);

    // The pointer has not moved over this level yet: its first frames report no move.
    EXPECT_FALSE(game::Level::create(nullptr)->newMouse.has_value());

    level->initMouse();
    level->initMouse();
    // With the world at the origin, the expected values below depend on data version and screen
    // density alone.
    world->setX(0);
    world->setY(0);
    struct Case {
        int version;
        double density;
        double x, y;
    };
    // Version 2 takes the stage position as it is. Version 1 adds (320, 160) and divides by the
    // density: (50 + 320) / 2 is 185 and (40 + 160) / 2 is 100.
    const Case cases[] = {{2, 1.0, 50, 40}, {1, 1.0, 370, 200}, {1, 2.0, 185, 100}};
    for (const auto& c : cases) {
        world->quarvelVersion = c.version;
        app::Builder::screenDensity = c.density;
        // Cleared for each row so that a position left by the previous one cannot pass for the new
        // result.
        level->newMouse = std::nullopt;
        stage->handleInput(testsupport::mouseMotion(50, 40));
        ASSERT_TRUE(level->newMouse.has_value());
        EXPECT_DOUBLE_EQ(level->newMouse->x, c.x) << c.version << " " << c.density;
        EXPECT_DOUBLE_EQ(level->newMouse->y, c.y);
    }
    // The density is static, so it would carry over into the checks below and into other tests.
    app::Builder::screenDensity = 1.0;
    frames(1);
    EXPECT_FALSE(level->newMouse.has_value()) << "a frame that runs to its end forgets the pointer";

    // While the pointer is replicated, the registry gets each position in whole pixels to send.
    world->quarvelVersion = 2;
    auto& network = util::NetworkRegistry::get_instance();
    network.netMouseOutDirty = false;
    stage->handleInput(testsupport::mouseMotion(60, 45));
    EXPECT_FALSE(network.netMouseOutDirty) << "nothing is replicated unless asked";
    network.replicateMouseMove = true;
    // Shifting the world by half a pixel gives 60 - 0.5 = 59.5, which tells truncation (59) from
    // rounding (60).
    world->setX(0.5);
    stage->handleInput(testsupport::mouseMotion(60, 45));
    // The registry is a shared instance, so replication is switched off before the checks and does
    // not leak into later tests.
    network.replicateMouseMove = false;
    EXPECT_TRUE(network.netMouseOutDirty);
    EXPECT_EQ(network.netMouseOut.x, 59) << "59.5 truncated";
    EXPECT_EQ(network.netMouseOut.y, 45);
    network.netMouseOutDirty = false;
    world->setX(0);

    auto offStage = game::Level::create(nullptr);
    testsupport::LogCapture log;
    offStage->initMouse();
    EXPECT_TRUE(log.hasMessage("Error: cannot init mouse with no stage"));
    EXPECT_FALSE(offStage->mouseHandler);
}

TEST_F(LevelLists, LiveHighlightsGoOutInLiveModeUnlessTheGameIsPaused)
{
    struct Case {
        bool live, paused, stillLit;
    };
    // A highlight goes out when the level is live and playing. A pause holds it, and outside live
    // mode the frames do not expire it either.
    const Case cases[] = {{true, false, false}, {true, true, true}, {false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.live) + " " + std::to_string(c.paused));
        auto link = logic::Link::create();
        app::Builder::live = c.live;
        if (c.paused)
            world->pause();
        else
            world->play();
        logic::LiveMode::enableLink(link.get());
        frames(40); // 0.8 s of frames, past the highlight's 0.6 s
        bool lit = std::find(logic::LiveMode::liveLinks.begin(), logic::LiveMode::liveLinks.end(), link.get()) !=
                   logic::LiveMode::liveLinks.end();
        EXPECT_EQ(lit, c.stillLit);
        EXPECT_EQ(link->liveStamp > 0, c.stillLit);
        // liveLinks stores plain pointers, so the reset has to come while the link of this round
        // still exists.
        logic::LiveMode::reset();
    }
    app::Builder::live = false;
    world->play();
}
