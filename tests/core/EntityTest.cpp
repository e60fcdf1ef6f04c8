// Placed objects: position, key and cell, rotation and forward, the drawn state copied into the tile, the
// frame, messages, collisions, attachments, bodies, reset, release and the class's news.

#include "core/Entity.h"

#include "CoreFakes.h"
#include "app/Builder.h"
#include "app/Grid.h"
#include "assets/Image.h"
#include "core/EntityClass.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Tile.h"
#include "sim/NapePhysics.h"
#include "sim/NapeSim.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using core::Entity;
using core::EntityClass;
using core::EntityClassPtr;
using core::EntityPtr;
using coretest::FakePhysics;
using platform::runtime::Json;

namespace {

// Entities here live in a fake world whose level, surface and bodies record what is done to them.
// Grid size and builder mode are static, so they are set before each test and cleared after it.
class EntityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app::Grid::set_size(32);
        world.level = std::make_unique<coretest::FakeLevel>();
        app::Builder::mode = app::Builder::PLAY_MODE;
    }
    void TearDown() override
    {
        app::Builder::mode = 0;
        app::Grid::set_size(0);
    }
    // The record is read before the geometry is updated, so that the geometry is worked out from
    // the class's final settings.
    EntityClassPtr makeClass(const std::string& record = "{}", int layer = 1)
    {
        auto c = EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF336699), layer);
        c->unmarshallFromJSON(Json::parse(record));
        c->updateGeometry();
        return c;
    }
    EntityPtr place(const EntityClassPtr& c, int x = 0, int y = 0, int id = 0)
    {
        auto e = c->createEntity(x, y, false);
        e->set_id(id);
        return e;
    }
    // The cast is unchecked and the body is dereferenced at once, so call this only after
    // rebuildPhysics has made a body. A full reset may replace the body, so fetch it again
    // afterwards instead of keeping the reference.
    FakePhysics& bodyOf(const EntityPtr& e) { return static_cast<FakePhysics&>(*e->physics); }
    coretest::FakeLevel& level() { return *world.level; }

    coretest::FakeWorld world;
    coretest::BodyMaker bodies;
};

// Pixel (70, 40) divided by 32 gives cell (2, 1), which starts the key. Moving to (200, 200)
// changes the cell to (6, 6) but must leave the key alone, as it identifies the entity by where it
// was created.
TEST_F(EntityTest, CellAndKeyAfterAMove)
{
    auto e = place(makeClass(), 70, 40);
    EXPECT_EQ(e->gridPos.x, 2);
    EXPECT_EQ(e->gridPos.y, 1);
    std::string key = e->key;
    EXPECT_EQ(key.rfind("2:1-", 0), 0u) << key;
    e->setDisplayPos(200, 200);
    EXPECT_EQ(e->gridPos.x, 6);
    EXPECT_EQ(e->gridPos.y, 6);
    EXPECT_EQ(e->key, key);
    EXPECT_EQ(e->get_image()->x(), 200);
}

TEST_F(EntityTest, NamesCountUpAndTextForm)
{
    auto c = makeClass(R"({"name": "Player"})");
    auto a = place(c, 64, 128, 57), b = place(c);
    // Skips the seven characters of "Object " to reach the number. The counter is compared
    // relative to the first entity, since its start depends on how many were made earlier in the
    // process.
    int n = std::stoi(a->name.substr(7));
    EXPECT_EQ(b->name, "Object " + std::to_string(n + 1));
    a->name = "Object 3";
    EXPECT_EQ(a->toString(), "[Entity] Player name:Object 3 id:57 grid:[2, 4] dsp[64, 128]");
    a->cleanup();
    // Cleanup lets go of the class only; name, id, cell and position stay readable in the text.
    EXPECT_EQ(a->toString(), "[Entity] MISSING CLASS! name:Object 3 id:57 grid:[2, 4] dsp[64, 128]");
}

TEST_F(EntityTest, RotateTable)
{
    auto e = place(makeClass(R"({"collides": true})"));
    e->rebuildPhysics(*level().sim);
    // Angles are reduced to less than a full turn and keep their sign: 390 becomes 30, -400
    // becomes -40, and 355 turned by a relative 10 becomes 5 instead of 365.
    struct Row {
        int body, angle;
        bool relative;
        int expected;
    } rows[] = {
        {0, 390, false, 30}, {0, -30, false, -30}, {355, 10, true, 5}, {0, 720, false, 0}, {0, -400, false, -40}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.body) + " + " + std::to_string(r.angle));
        bodyOf(e).rot = r.body;
        EXPECT_EQ(e->rotate(r.angle, r.relative, true), r.expected);
        EXPECT_EQ(bodyOf(e).rot, r.expected);
        // The tolerance is tight enough that forward must be computed with the same 3.14159; a
        // more exact pi would already differ by about 4e-7 at 30 degrees.
        EXPECT_NEAR(e->forward.x, std::cos(r.expected * 3.14159 / 180), 1e-12);
        EXPECT_NEAR(e->forward.y, std::sin(r.expected * 3.14159 / 180), 1e-12);
    }
    // Without a body the turn still sets forward and returns the reduced angle, but nothing stores
    // the rotation, so get_rot stays 0.
    auto loose = place(makeClass());
    EXPECT_EQ(loose->rotate(390, false, true), 30);
    EXPECT_NEAR(loose->forward.x, 0.866, 1e-3);
    EXPECT_NEAR(loose->forward.y, 0.5, 1e-3);
    EXPECT_EQ(loose->get_rot(), 0);
}

TEST_F(EntityTest, AttachmentsTurnWithTheArgumentsGiven)
{
    auto c = makeClass(R"({"collides": true})");
    auto carrier = place(c), rider = place(c, 0, 0, 2), still = place(c, 0, 0, 3);
    carrier->rebuildPhysics(*level().sim);
    rider->rebuildPhysics(*level().sim);
    // Only an attachment with this flag is expected to turn with its carrier; the other one has
    // neither the flag nor a body, and the turn must cope with that.
    rider->rotateWithAttacher = true;
    carrier->attach(rider);
    carrier->attach(still);
    bodyOf(rider).rot = 100;
    bodyOf(carrier).rot = 10;
    carrier->rotate(20, true, true);
    EXPECT_EQ(bodyOf(carrier).rot, 30);
    // The rider gets the same relative 20 as the carrier, so 100 becomes 120. Passing on the
    // carrier's resulting angle of 30 would give another value.
    EXPECT_EQ(bodyOf(rider).rot, 120);
}

TEST_F(EntityTest, FlipsAndBodyScaleByCollider)
{
    // Circles and capsules take the horizontal scale on both axes, so (2, 0.5) reaches the body as
    // (2, 2). Rectangles and polygons are scaled on each axis separately.
    struct Row {
        const char* collider;
        double sx, sy;
    } rows[] = {{"circle", 2, 2}, {"capsule", 2, 2}, {"rectangle", 2, 0.5}, {"polygon", 2, 0.5}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.collider);
        auto e = place(makeClass(std::string(R"({"collides": true, "collider": ")") + r.collider + "\"}"));
        e->rebuildPhysics(*level().sim);
        e->updateInitialScale(2, 0.5);
        EXPECT_EQ(bodyOf(e).scaled, std::make_pair(r.sx, r.sy));
        EXPECT_FALSE(e->get_image()->physicsDirty);
    }
    auto e = place(makeClass());
    e->updateInitialScale(2, 0.5);
    // A vertical flip counts only together with reversed. Reversed alone negates x, both together
    // negate y and leave x positive, and vertical alone changes nothing.
    struct Flip {
        bool reversed, vertical;
        double sx, sy;
    } flips[] = {{false, false, 2, 0.5}, {true, false, -2, 0.5}, {true, true, 2, -0.5}, {false, true, 2, 0.5}};
    for (const auto& f : flips) {
        SCOPED_TRACE(std::to_string(f.reversed) + std::to_string(f.vertical));
        e->get_image()->reversed = f.reversed;
        e->get_image()->verticalFlip = f.vertical;
        e->preRender();
        EXPECT_EQ(e->tile->scaleX(), f.sx);
        EXPECT_EQ(e->tile->scaleY(), f.sy);
    }
}

TEST_F(EntityTest, TileFollowsTheCentreAndTheForwardOffset)
{
    auto c = makeClass(R"({"collides": true, "moves": true, "forward": "up", "physics_rot": true})");
    auto e = place(c, 64, 32);
    e->rebuildPhysics(*level().sim);
    // A class facing up has its picture drawn at 270 degrees from the usual rightward direction,
    // so the body starts with that offset and forward points to (0, -1).
    EXPECT_EQ(bodyOf(e).rotOffset, 270);
    EXPECT_NEAR(e->forward.x, 0, 1e-5);
    EXPECT_NEAR(e->forward.y, -1, 1e-5);
    bodyOf(e).moveTo(100, 60, true);
    bodyOf(e).rot = 300;
    e->preRender();
    double cx = e->get_image()->boundCenter.x, cy = e->get_image()->boundCenter.y;
    // The tile sits at the body's position plus the fraction that int cuts off the bound centre: a
    // centre of 16.5 would put it at 100.5, and a whole one at exactly 100.
    EXPECT_EQ(e->tile->x(), cx + 100 - int(cx));
    EXPECT_EQ(e->tile->y(), cy + 60 - int(cy));
    // The forward offset is taken off again for drawing, so a body at 300 degrees shows its tile
    // at 300 - 270 = 30.
    EXPECT_EQ(e->tile->rotation(), 30);
}

TEST_F(EntityTest, ZombieAndPausedFrames)
{
    auto c = makeClass(R"({"collides": true, "moves": true})");
    auto e = place(c, 0, 0, 1), rider = place(c, 0, 0, 2);
    e->rebuildPhysics(*level().sim);
    rider->rebuildPhysics(*level().sim);
    e->attach(rider);
    bodyOf(e).moveTo(50, 60, true);
    // A marker position that no step here would produce, so any change shows that think has
    // updated the tile.
    e->tile->setX(-999);

    // A zombie frame does nothing: neither the tile nor the attached rider follows the body.
    e->zombie = true;
    e->think(0.02);
    EXPECT_EQ(e->tile->x(), -999);
    EXPECT_EQ(bodyOf(rider).pos.x, 0);

    e->zombie = false;
    world.paused = true;
    // This collision is recorded just before the paused frame, to show that such a frame still
    // clears collisions and updates the tile while the rider stays where it was.
    e->collide(rider, 1);
    e->think(0.02);
    EXPECT_NE(e->tile->x(), -999);
    EXPECT_FALSE(e->collidedWith(2));
    EXPECT_EQ(bodyOf(rider).pos.x, 0);

    world.paused = false;
    // Only a running frame carries the attachment along to the body's position.
    e->think(0.02);
    EXPECT_EQ(bodyOf(rider).pos.x, 50);
    EXPECT_EQ(bodyOf(rider).pos.y, 60);
}

TEST_F(EntityTest, ASlowlyTurningBodyKeepsTurning)
{
    // A body turning under a degree per frame reports the same whole degree several frames in a row; the
    // rotation applied by think must be the one the body reports, never re-applied over the body's own.
    auto c = makeClass(R"({"collides": true, "moves": true, "physics_rot": true})");
    auto e = place(c);
    e->rebuildPhysics(*level().sim);
    auto& body = bodyOf(e);
    // Cleared once the body is built, so that the history holds only the rotations applied by
    // think.
    body.rotHistory.clear();
    // Assigning rot directly stands for the physics turning the body and leaves no history entry.
    // Of these eight readings only the changes to 1, 2 and back to 0 may be applied.
    for (int rot : {0, 0, 1, 1, 1, 2, 2, 0}) {
        body.rot = rot;
        e->think(0.02);
    }
    EXPECT_EQ(body.rotHistory, (std::vector<int>{1, 2, 0}));
    EXPECT_NEAR(e->forward.x, 1, 1e-12);
    EXPECT_NEAR(e->forward.y, 0, 1e-12);
}

// After cleanup there is no class to ask, so think and preRender must return before they touch the
// tile, and the pawn query must answer false.
TEST_F(EntityTest, AnEntityWithoutAClassOrReleasedThinksNothing)
{
    auto e = place(makeClass());
    e->cleanup();
    e->tile->setX(-5);
    e->think(0.02);
    e->preRender();
    EXPECT_EQ(e->tile->x(), -5);
    EXPECT_FALSE(e->get_isPawn());
}

TEST_F(EntityTest, MessagesLastOneWins)
{
    auto e = place(makeClass());
    e->sendMessage("hit", 1);
    e->sendMessage("hit", 5);
    EXPECT_TRUE(e->hasMessage("hit"));
    // Fetching removes the message. A missing one also yields 0, so hasMessage is the only way to
    // tell it from a message sent with the value 0.
    EXPECT_EQ(e->fetchMessage("hit"), 5);
    EXPECT_FALSE(e->hasMessage("hit"));
    EXPECT_EQ(e->fetchMessage("hit"), 0);
    e->sendMessage("keep", 3);
    // A partial reset keeps pending messages.
    e->reset(false);
    EXPECT_TRUE(e->hasMessage("keep"));
}

TEST_F(EntityTest, CollisionsThroughAncestorsAndLastCollision)
{
    auto grand = makeClass(R"({"id": 1})"), parent = makeClass(R"({"id": 2})"), kid = makeClass(R"({"id": 3})");
    // The chain runs from kid through parent to grand, so one collision with a kid must be found
    // under the class ids 3, 2 and 1.
    parent->updateParent(grand.get());
    kid->updateParent(parent.get());
    auto e = place(makeClass(R"({"id": 9})"), 0, 0, 100);
    auto other = place(kid, 0, 0, 200);
    e->collide(other, 4);
    EXPECT_TRUE(e->hasCollisions);
    EXPECT_TRUE(e->collidedWith(200));
    // The second argument of collide is kept as the ordinal under the other entity's id.
    EXPECT_EQ(e->ordinals[200], 4);
    for (int id : {1, 2, 3}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(e->collidedWithClass(id), other);
    }
    e->clearCollisions();
    for (int id : {1, 2, 3}) EXPECT_EQ(e->collidedWithClass(id), nullptr);
    // Clearing empties the current collisions, but the last one is remembered beyond that.
    EXPECT_EQ(e->get_lastCollision(), other);

    // A released entity reads as no collision.
    e->collide(other, 1);
    // This drops the last owner. The lookups below then come back empty, which holds only while
    // collisions do not keep the other entity alive.
    other.reset();
    EXPECT_FALSE(e->collidedWith(200));
    EXPECT_EQ(e->collidedWithClass(3), nullptr);
    EXPECT_EQ(e->get_lastCollision(), nullptr);
}

TEST_F(EntityTest, HasPhysicsTable)
{
    // Moving, colliding or being attached is each enough for an entity to need a body; the last
    // row has nothing but the attachment. A rebuild must make a body in exactly those cases.
    struct Row {
        const char* record;
        bool attached, expected;
    } rows[] = {
        {R"({"moves": false, "collides": false})", false, false},
        {R"({"moves": true, "collides": false})", false, true},
        {R"({"moves": false, "collides": true})", false, true},
        {R"({"moves": false, "collides": false})", true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.record) + (r.attached ? " attached" : ""));
        auto e = place(makeClass(r.record), 0, 0, 5);
        auto carrier = place(makeClass());
        if (r.attached) e->attachedTo = carrier;
        EXPECT_EQ(e->hasPhysics(), r.expected);
        e->rebuildPhysics(*level().sim);
        EXPECT_EQ(e->physics != nullptr, r.expected);
    }
}

TEST_F(EntityTest, AttachedBodiesTakeNoCollisions)
{
    auto c = makeClass(R"({"collides": true, "solid": true})");
    auto carrier = place(c, 0, 0, 1), rider = place(c, 0, 0, 2);
    // The link is set before the body is built, because the collision flags are settled when the
    // body is added to the simulation.
    rider->attachedTo = carrier;
    rider->rebuildPhysics(*level().sim);
    carrier->rebuildPhysics(*level().sim);
    ASSERT_EQ(level().sim->added.size(), 2u);
    // Bodies are listed in the order of the rebuilds above, so index 0 is the rider and index 1
    // the carrier. Both share one class, which leaves the attachment as the cause of the
    // difference.
    EXPECT_FALSE(level().sim->added[0].collides || level().sim->added[0].solid);
    EXPECT_TRUE(level().sim->added[1].collides && level().sim->added[1].solid);
}

TEST_F(EntityTest, LocalMoverKeepsItsBodysPlaceInPlay)
{
    auto c = makeClass(R"({"collides": true, "moves": true, "persistence": "local"})");
    auto e = place(c, 64, 64);
    e->rebuildPhysics(*level().sim);
    bodyOf(e).moveTo(300, 40, true);
    // Neither this state nor the moved position is what a new body would have, so a reset that
    // rebuilt or woke the body would be noticed.
    bodyOf(e).active = false;
    testsupport::LogCapture logs;
    // In play mode a local mover keeps its place and its activity, and the skip is logged.
    e->reset();
    EXPECT_EQ(bodyOf(e).pos.x, 300);
    EXPECT_EQ(bodyOf(e).pos.y, 40);
    EXPECT_FALSE(bodyOf(e).active);
    EXPECT_TRUE(logs.contains("Skipping reset:"));

    // In build mode the same call goes through and brings the body back to x 64, where the entity
    // was placed.
    app::Builder::mode = app::Builder::BUILD_MODE;
    bodyOf(e).moveTo(300, 40, true);
    logs.clear();
    e->reset();
    EXPECT_EQ(bodyOf(e).pos.x, 64);
    EXPECT_FALSE(logs.contains("Skipping reset:"));
}

TEST_F(EntityTest, CanResetByPersistenceAndMode)
{
    // In play mode only a class without persistence may be reset. Build mode lifts that limit, as
    // the second global row shows.
    struct Row {
        const char* persistence;
        int mode;
        bool expected;
    } rows[] = {{"none", app::Builder::PLAY_MODE, true},
                {"global", app::Builder::PLAY_MODE, false},
                {"local", app::Builder::PLAY_MODE, false},
                {"global", app::Builder::BUILD_MODE, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.persistence) + " " + std::to_string(r.mode));
        app::Builder::mode = r.mode;
        auto e = place(makeClass(std::string(R"({"persistence": ")") + r.persistence + "\"}"));
        EXPECT_EQ(e->get_canReset(), r.expected);
    }
}

TEST_F(EntityTest, PartialAndFullReset)
{
    auto c = makeClass(R"({"collides": true})");
    auto e = place(c);
    e->rebuildPhysics(*level().sim);
    e->updateInitialScale(2, 3);
    // Moved away from the initial (2, 3) on purpose, so the partial reset has something to
    // restore.
    e->currentScale = math::Vector2D(5, 5);
    e->imageXform = platform::display::BitmapData::create(1, 1);
    e->imageRect = platform::geom::Rectangle(0, 0, 1, 1);
    e->zombie = true;
    // Holding the old body keeps its address from being reused, so the pointer comparisons below
    // stay meaningful after the full reset replaces it.
    auto body = e->physics;

    // The partial reset restores scale and zombie state but keeps the body, the transformed
    // picture and its rectangle.
    e->reset(false);
    EXPECT_EQ(e->physics, body);
    EXPECT_NE(e->imageXform, nullptr);
    EXPECT_TRUE(e->imageRect.has_value());
    EXPECT_FALSE(e->zombie);
    EXPECT_EQ(e->currentScale.x, 2);
    EXPECT_EQ(e->tile->scaleY(), 3);

    // The full reset also drops the picture and its rectangle, destroys the old body in the
    // simulation and builds a new one.
    e->reset(true);
    EXPECT_NE(e->physics, body);
    EXPECT_EQ(e->imageXform, nullptr);
    EXPECT_FALSE(e->imageRect.has_value());
    ASSERT_FALSE(level().sim->destroyed.empty());
    EXPECT_EQ(level().sim->destroyed.back(), body.get());
}

TEST_F(EntityTest, CleanupOfPersistentAndPlainEntities)
{
    auto keep = makeClass(R"({"persistence": "global", "collides": true})");
    auto plain = makeClass(R"({"collides": true})");
    auto g = place(keep, 0, 0, 1), p = place(plain, 0, 0, 2), rider = place(makeClass(), 0, 0, 3);
    g->rebuildPhysics(*level().sim);
    p->rebuildPhysics(*level().sim);
    g->attach(rider);
    // For a globally persistent class cleanup leaves everything in place: class, body, attachments
    // and the listener on the class.
    g->cleanup();
    EXPECT_NE(g->get_entityClass(), nullptr);
    EXPECT_NE(g->physics, nullptr);
    EXPECT_EQ(g->attachments.size(), 1u);
    EXPECT_TRUE(keep->hasEventListener("physicsChanged"));

    // Taken beforehand because the entity gives up its image in cleanup; the back link can be
    // checked only through this pointer.
    auto image = p->get_image();
    EXPECT_EQ(image->entity, p.get());
    p->cleanup();
    EXPECT_EQ(p->get_entityClass(), nullptr);
    EXPECT_EQ(p->physics, nullptr);
    EXPECT_EQ(p->get_image(), nullptr);
    EXPECT_EQ(image->entity, nullptr);
    // A listener left on the class would go on calling an entity that no longer takes part.
    EXPECT_FALSE(plain->hasEventListener("physicsChanged"));
}

TEST_F(EntityTest, AttachAndDetachReachTheLevel)
{
    auto c = makeClass(R"({"collides": true})");
    auto bgc = makeClass(R"({"bg": true})");
    auto carrier = place(c, 0, 0, 1), rider = place(c, 0, 0, 2), back = place(bgc, 0, 0, 3);
    rider->name = "rider";
    back->name = "back";
    rider->rebuildPhysics(*level().sim);
    carrier->attach(rider);
    carrier->attach(back);
    carrier->detach(rider);
    EXPECT_EQ(carrier->attachments.size(), 1u);
    // Detaching destroys the rider's body in the simulation, though the entity still holds its
    // pointer.
    EXPECT_EQ(level().sim->destroyed.back(), rider->physics.get());
    // detach keeps the attacher link.
    rider->attachedTo = carrier;
    // The rider is no longer in the list, yet the level is told again; this is the second "remove
    // rider" in the expected calls.
    carrier->detach(rider);
    EXPECT_TRUE(rider->isAttachment());
    carrier->detachAll();
    EXPECT_TRUE(carrier->attachments.empty());
    std::vector<std::string> seen;
    for (const auto& call : level().surface.calls)
        seen.push_back(call.op + " " + call.entity + " " + std::to_string(call.map) + (call.tileOnly ? " t" : " f"));
    // The number is the tile map: 0 for the background class and 1 for the ordinary one. The "t"
    // says that attaching and detaching move only the tile.
    EXPECT_EQ(seen, (std::vector<std::string>{"insert rider 1 t", "insert back 0 t", "remove rider 1 t",
                                              "remove rider 1 t", "remove back 0 t"}));
}

TEST_F(EntityTest, WithoutALevelNothingIsChanged)
{
    // The level goes before any entity exists, so each call below must cope with a null level. The
    // level id falls back to 0, and not even a reset or a class change makes a body.
    world.level.reset();
    auto c = makeClass(R"({"collides": true})");
    auto e = place(c), rider = place(c);
    EXPECT_EQ(e->get_levelId(), 0);
    e->attach(rider);
    e->detach(rider);
    e->reset();
    c->set_moves(true);
    c->updateGameLayer(3);
    EXPECT_EQ(e->physics, nullptr);
}

TEST_F(EntityTest, ClassNewsReachItsEntities)
{
    auto c = makeClass(R"({"collides": true})");
    auto e = place(c, 0, 0, 4);
    e->name = "e";
    // Each class setting is expected to reach the entity through its listeners: physics rotation
    // puts it in the smart list, moving in the dynamic list.
    c->set_physicsRotEnabled(true);
    ASSERT_EQ(level().smart.size(), 1u);
    EXPECT_EQ(level().smart[0].lock(), e);
    c->set_moves(true);
    ASSERT_EQ(level().dynamic.size(), 1u);
    // Nothing here asked for a rebuild, so the body must come from the class's news about moving.
    EXPECT_NE(e->physics, nullptr);
    c->updateGameLayer(4);
    ASSERT_EQ(level().surface.calls.size(), 2u);
    EXPECT_EQ(level().surface.calls[0].op, "remove");
    // A layer change takes out the whole entity, not just its tile as detaching does.
    EXPECT_FALSE(level().surface.calls[0].tileOnly);
    auto fresh = platform::display::BitmapData::create(8, 8);
    c->setBitmapData(fresh);
    EXPECT_EQ(e->get_image()->bitmapData(), fresh);
    // A released entity hears nothing more.
    e->cleanup();
    c->set_physicsRotEnabled(true);
    EXPECT_EQ(level().smart.size(), 1u);
}

TEST_F(EntityTest, AnEntityWithoutAClassMakesAndOwnsOne)
{
    auto img = assets::Image::create(platform::display::BitmapData::create(32, 32, true, 0xFF00FF00));
    // A weak pointer watches the class without owning it, so it can show when the entity lets go.
    std::weak_ptr<EntityClass> made;
    {
        auto e = Entity::create(nullptr, 10, 20, img, 3);
        ASSERT_NE(e->get_entityClass(), nullptr);
        made = e->get_entityClassPtr();
        EXPECT_EQ(e->get_entityClass()->get_image()->bitmapData(), img->bitmapData());
    }
    // The entity was the class's only owner, so both end with the scope. Another strong reference
    // would make this fail.
    EXPECT_TRUE(made.expired());
}

} // namespace

namespace {

// The physics world's own bodies: an entity of a moving class gets a body at its place, which falls.
TEST(EntityRealBodyTest, MovingClassFallsInTheLevelsPhysicsWorld)
{
    // There is no fixture here, so the static grid size and mode are set by hand and restored at
    // the end.
    app::Grid::set_size(32);
    app::Builder::mode = app::Builder::PLAY_MODE;
    coretest::FakeWorld world;
    world.gravityY = 10;
    world.level = std::make_unique<coretest::FakeLevel>();
    // The real simulation is used and no fake body maker is set up, which the cast to NapePhysics
    // below confirms.
    auto sim = sim::NapeSim::create();
    auto c = EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF336699), 1);
    c->unmarshallFromJSON(Json::parse(R"({"id": 8, "moves": true, "collides": true, "gravity": true,
        "collider": "rectangle"})"));
    c->updateGeometry();
    auto e = c->createEntity(64, 32, false);
    e->set_id(81);
    e->rebuildPhysics(*sim);
    ASSERT_NE(e->physics, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<sim::NapePhysics>(e->physics), nullptr);
    double startY = e->get_origin().y;
    // Thirty updates under gravity must move the body down by more than one unit, enough to rule
    // out rounding or settling.
    for (int i = 0; i < 30; ++i) sim->update();
    EXPECT_GT(e->get_origin().y, startY + 1);
    e->think(0.033);
    // The body is taken out of the simulation while the entity still holds it; after cleanup the
    // physics pointer would be null.
    sim->destroyPhysics(e->physics.get());
    e->cleanup();
    c->cleanup();
    app::Builder::mode = 0;
    app::Grid::set_size(0);
}

} // namespace
