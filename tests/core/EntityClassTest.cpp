// Entity classes: the record as read, the corrections and clamps, unique names, the setters' events and the
// inheritance tree (including stored parents that would close a loop).

#include "core/EntityClass.h"

#include "CoreFakes.h"
#include "app/Grid.h"
#include "assets/Image.h"
#include "events/EntityClassEvent.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Tileset.h"
#include "support/LogCapture.h"
#include "util/TagRegistry.h"

#include <gtest/gtest.h>

using core::EntityClass;
using core::EntityClassPtr;
using platform::events::Event;
using platform::events::Listener;
using platform::runtime::Json;

namespace {

// Layer 1 is the default because it sets neither of the two global layer flags.
EntityClassPtr makeClass(int layer = 1)
{
    return EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF336699), layer);
}

// The class is fully constructed before the record is read, so what a test sees is the record's
// effect on top of the constructor's values.
EntityClassPtr classFrom(const std::string& record)
{
    auto c = makeClass();
    c->unmarshallFromJSON(Json::parse(record));
    return c;
}

// Counts the class events of each type a class sends.
struct EventCounter {
    // The listener is declared further down but is ready here, since member initialisers run
    // before the constructor body.
    explicit EventCounter(EntityClass& c)
    {
        for (const auto* type :
             {&events::EntityClassEvent::BEHAVIORS_ADDED, &events::EntityClassEvent::PHYSICS_CHANGED,
              &events::EntityClassEvent::GAME_LAYER_REMOVED, &events::EntityClassEvent::GAME_LAYER_ADDED,
              &events::EntityClassEvent::BITMAP_CHANGED})
            c.addEventListener(*type, listener);
    }
    // Reading a type that was not seen inserts it with 0, so tests can index freely for events
    // they expect to be absent.
    std::map<std::string, int> counts;
    std::vector<std::string> order;
    // Captures this object, so a counter must not be copied or moved and has to outlive the last
    // event its class sends.
    Listener listener = Listener::function([this](Event& e) {
        ++counts[e.type()];
        order.push_back(e.type());
    });
};

class EntityClassTest : public ::testing::Test {
protected:
    // The grid size is a global that the tile geometry is built on, so it is set for each test and
    // put back to 0 afterwards.
    void SetUp() override { app::Grid::set_size(32); }
    void TearDown() override { app::Grid::set_size(0); }
};

TEST_F(EntityClassTest, ConstructorDefaultsAndLayers)
{
    // Layer 0 turns on the background flag, 2 the interface flag and 1 neither of them.
    auto bg = makeClass(0), fg = makeClass(1), ui = makeClass(2);
    EXPECT_TRUE(bg->bgGlobalLayer);
    EXPECT_FALSE(bg->uiGlobalLayer);
    EXPECT_FALSE(fg->bgGlobalLayer || fg->uiGlobalLayer);
    EXPECT_TRUE(ui->uiGlobalLayer);
    EXPECT_TRUE(fg->collides);
    EXPECT_TRUE(fg->solid);
    EXPECT_DOUBLE_EQ(fg->friction, 0.5);
    EXPECT_EQ(fg->get_gameLayer(), 1);
    EXPECT_EQ(fg->collisionFilter, 15);
    EXPECT_EQ(fg->persistence, EntityClass::PERSIST_NONE);
    EXPECT_EQ(fg->forward, std::optional<std::string>("right"));
    EXPECT_EQ(fg->imageRect.width, 32);
    // There is no tile rectangle until the geometry is updated.
    EXPECT_EQ(fg->rectangleIndex, -1);
    ASSERT_NE(fg->collisionType, nullptr);
    // The collision type is compared by pointer, so two classes must not share one.
    EXPECT_NE(fg->collisionType, bg->collisionType);
}

TEST_F(EntityClassTest, DefaultNamesCountUp)
{
    // The counter is static and runs on across tests, so the expected names are built from its
    // current value. With n at 7 they would be "New Type 7" and "New Type 8".
    int n = EntityClass::nameCount;
    auto a = makeClass(), b = makeClass();
    EXPECT_EQ(a->get_name(), "New Type " + std::to_string(n));
    EXPECT_EQ(b->get_name(), "New Type " + std::to_string(n + 1));
}

TEST_F(EntityClassTest, MissingRecordKeysReadAsZeroFalseOrNone)
{
    // The record is read as it stands: a key it lacks gives 0, false or no text, not the constructor's value.
    auto c = classFrom(R"({"id": 5, "name": "Bare"})");
    struct Row {
        const char* what;
        double got;
        double constructed;
        double expected;
    };
    auto fresh = makeClass();
    // Flags and integers are widened to double so one table can hold them. Rows, columns and
    // density are the exceptions to the zero rule: their missing keys come out as 1, because a
    // zero is corrected upwards.
    Row rows[] = {
        {"collides", double(c->collides), double(fresh->collides), 0},
        {"solid", double(c->solid), double(fresh->solid), 0},
        {"friction", c->friction, fresh->friction, 0},
        {"layer", double(c->get_gameLayer()), double(fresh->get_gameLayer()), 0},
        {"collisionFilter", double(c->collisionFilter), double(fresh->collisionFilter), 0},
        {"rows", double(c->get_rows()), 1, 1},
        {"cols", double(c->get_cols()), 1, 1},
        {"density", c->density, 1, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.got, r.expected);
    }
    // The constructor sets "right" here, so an empty value proves that the record replaced it.
    EXPECT_EQ(c->forward, std::nullopt);
    EXPECT_EQ(c->collider, std::nullopt);
    EXPECT_EQ(c->persistence, EntityClass::PERSIST_NONE);
    EXPECT_EQ(c->get_image()->version, 0);
    // The class passes its id on to its image while reading the record.
    EXPECT_EQ(c->get_image()->entityClassId, 5);
}

TEST_F(EntityClassTest, RecordCorrectionsAndFields)
{
    // In the first row, zero or negative rows, columns and density become 1, while negative
    // damping becomes 0. The third shows loose reading: "4x" gives 4, true gives 1, "2.5" gives
    // 2.5, and the missing damping gives 0.
    struct Row {
        const char* record;
        int rows, cols;
        double density, damping;
    } rows[] = {
        {R"({"rows": 0, "cols": -1, "density": 0, "linear_damping": -0.5})", 1, 1, 1, 0},
        {R"({"rows": 3, "cols": 2, "density": 0.25, "linear_damping": 0.7})", 3, 2, 0.25, 0.7},
        {R"({"rows": "4x", "cols": true, "density": "2.5"})", 4, 1, 2.5, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.record);
        auto c = classFrom(r.record);
        EXPECT_EQ(c->get_rows(), r.rows);
        EXPECT_EQ(c->get_cols(), r.cols);
        EXPECT_DOUBLE_EQ(c->density, r.density);
        EXPECT_DOUBLE_EQ(c->linearDamping, r.damping);
    }
    auto c = classFrom(R"({"id": 9, "name": "Full", "collides": true, "solid": 1, "gravity": true,
        "friction": 0.3, "forward": "up", "collider": "capsule", "collisionFilter": 5, "restitution": 0.4,
        "bg": false, "ui": true, "layer": 7, "assets_count": 2, "version": 11, "replication_policy": 1,
        "sprite_version": 4, "parent": 3})");
    EXPECT_EQ(c->get_id(), 9);
    EXPECT_TRUE(c->collides && c->solid && c->gravityEnabled);
    EXPECT_DOUBLE_EQ(c->friction, 0.3);
    EXPECT_EQ(c->forward, std::optional<std::string>("up"));
    EXPECT_EQ(c->collider, std::optional<std::string>("capsule"));
    EXPECT_EQ(c->collisionFilter, 5);
    EXPECT_TRUE(c->uiGlobalLayer);
    EXPECT_EQ(c->get_gameLayer(), 7);
    // Derived from the assets_count of 2. In the same way the replication policy of 1 turns
    // networking on below.
    EXPECT_TRUE(c->hasAnimations);
    EXPECT_EQ(c->version, 11);
    EXPECT_TRUE(c->networkEnabled);
    EXPECT_EQ(c->get_image()->version, 4);
    // Reading a record stores just the parent's id. The link stays null until updateParent is
    // called with the actual class.
    EXPECT_EQ(c->parentId, 3);
    EXPECT_EQ(c->get_parent(), nullptr);
}

TEST_F(EntityClassTest, GameLayerClamp)
{
    auto c = makeClass();
    struct Row {
        // The range is 0 to 1000 with both ends allowed, so 1000 stays and 1001 is cut back.
        int in, out;
    } rows[] = {{-5, 0}, {0, 0}, {1, 1}, {500, 500}, {1000, 1000}, {1001, 1000}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        // The setter returns the clamped value it stored, not the one it was given.
        EXPECT_EQ(c->set_gameLayer(r.in), r.out);
        EXPECT_EQ(c->get_gameLayer(), r.out);
    }
}

TEST_F(EntityClassTest, PersistenceReadsNoneWhenMissingOrUnknown)
{
    testsupport::LogCapture logs;
    struct Row {
        const char* record;
        const char* expected;
    } rows[] = {
        {R"({})", "none"},
        {R"({"persistence": null})", "none"},
        {R"({"persistence": "forever"})", "none"},
        {R"({"persistence": "local"})", "local"},
        {R"({"persistence": "global"})", "global"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.record);
        EXPECT_EQ(classFrom(r.record)->persistence, std::optional<std::string>(r.expected));
    }
    // The warning is for an unknown word. A missing or null value falls back to "none" without
    // this message, so the count stays at 1 over the whole table.
    EXPECT_EQ(logs.count("unknown persistence 'forever'"), 1u);
}

TEST_F(EntityClassTest, UniqueNames)
{
    auto a = classFrom(R"({"name": "Lantern"})");
    auto b = makeClass();
    // The setter returns the name that was asked for, while the stored name carries the suffix.
    // Callers that need the final name have to read it back.
    EXPECT_EQ(b->set_name("Lantern"), "Lantern");
    EXPECT_EQ(b->get_name(), "Lantern-2");
    auto c = classFrom(R"({"name": "Lantern-2"})");
    // A taken name that already ends in a number has that number raised. It does not get a second
    // suffix such as "Lantern-2-2".
    EXPECT_EQ(c->get_name(), "Lantern-3");

    // Renaming frees the old name; setting the same name touches nothing.
    auto* registry = util::TagRegistry::get_instance();
    EXPECT_EQ(a->set_name("Lamp"), "Lamp");
    EXPECT_FALSE(registry->isClassRegistered("Lantern"));
    EXPECT_TRUE(registry->isClassRegistered("Lamp"));
    a->set_name("Lamp");
    EXPECT_EQ(a->get_name(), "Lamp");
    auto d = makeClass();
    d->set_name("Lantern");
    // The plain name is free again after the rename, so it comes without a suffix, even though
    // "Lantern-2" and "Lantern-3" are still in use.
    EXPECT_EQ(d->get_name(), "Lantern");
}

TEST_F(EntityClassTest, SetterEvents)
{
    auto c = makeClass();
    EventCounter seen(*c);
    c->set_moves(true);
    // Setting the value it already has sends no event, so the count stays at 1.
    c->set_moves(true);
    EXPECT_EQ(seen.counts["physicsChanged"], 1);
    EXPECT_TRUE(c->dynamicRender);
    c->set_moves(false);
    EXPECT_EQ(seen.counts["physicsChanged"], 2);
    // Moving turned dynamic rendering on, and switching movement off does not turn it back.
    EXPECT_TRUE(c->dynamicRender);

    // Switching rotation off announces nothing. Just the change to true sends the behaviours
    // event.
    c->set_physicsRotEnabled(false);
    EXPECT_EQ(seen.counts["addBehaviors"], 0);
    c->set_physicsRotEnabled(true);
    EXPECT_EQ(seen.counts["addBehaviors"], 1);

    c->set_replicationPolicy(2);
    c->set_replicationPolicy(0);
    EXPECT_EQ(c->get_replicationPolicy(), 0);
    // Networking stays on once a policy has enabled it, even after the policy returns to 0.
    EXPECT_TRUE(c->networkEnabled);

    // Drops the events of the setters above, so the comparison below sees the layer change alone.
    seen.order.clear();
    c->updateGameLayer(1500);
    EXPECT_EQ(c->get_gameLayer(), 1000);
    // The layer change is announced as a pair, removed before added. The requested 1500 is clamped
    // to 1000 on the way.
    EXPECT_EQ(seen.order, (std::vector<std::string>{"gameLayerRemoved", "gameLayerAdded"}));
}

TEST_F(EntityClassTest, InheritanceTables)
{
    // The tree is 1 at the top with 2 and 4 below it, and 3 below 2.
    auto root = classFrom(R"({"id": 1})"), child = classFrom(R"({"id": 2})"), grandchild = classFrom(R"({"id": 3})"),
         sibling = classFrom(R"({"id": 4})");
    child->updateParent(root.get());
    grandchild->updateParent(child.get());
    sibling->updateParent(root.get());

    // A class may not take itself, a descendant or null as parent. Its present parent is still an
    // allowed choice.
    struct Row {
        const char* what;
        EntityClass* candidate;
        bool expected;
    } rows[] = {
        {"itself", child.get(), false},     {"its child", grandchild.get(), false}, {"null", nullptr, false},
        {"a sibling", sibling.get(), true}, {"its own parent", root.get(), true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(child->canInheritFrom(r.candidate), r.expected);
    }
    // The refusal reaches further than direct children: 3 is two levels below 1.
    EXPECT_FALSE(root->canInheritFrom(grandchild.get()));

    // Counts ancestors at any distance but not the class itself, so 3 inherits from 1 and 2 but
    // not from 3.
    struct Inh {
        EntityClass* c;
        int id;
        bool expected;
    } inh[] = {{grandchild.get(), 1, true}, {grandchild.get(), 2, true}, {grandchild.get(), 3, false},
               {child.get(), 3, false},     {root.get(), 1, false},      {sibling.get(), 2, false}};
    for (const auto& r : inh) {
        SCOPED_TRACE(std::to_string(r.c->get_id()) + " inherits from " + std::to_string(r.id));
        EXPECT_EQ(r.c->inheritsFrom(r.id), r.expected);
    }
    EXPECT_EQ(grandchild->findRoot(), root.get());
    EXPECT_EQ(grandchild->parentId, 2);
}

TEST_F(EntityClassTest, UpdateParentPassesDynamicRenderDownAndAnnouncesBehaviours)
{
    auto root = makeClass(), child = makeClass(), moved = makeClass();
    child->updateParent(root.get());
    // Called after the link is made, so the flag has to travel down to a child that is already
    // there.
    root->makeDynamic();
    EXPECT_TRUE(child->dynamicRender);
    EventCounter seen(*moved);
    // Covers the other order: child is already dynamic through root, and a class that joins it
    // later has to pick the flag up.
    moved->updateParent(child.get());
    EXPECT_TRUE(moved->dynamicRender);
    EXPECT_EQ(seen.counts["addBehaviors"], 1);

    moved->updateParent(nullptr);
    EXPECT_EQ(moved->parentId, 0);
    EXPECT_EQ(moved->get_parent(), nullptr);
    // Leaving the parent clears the link and the id but not dynamic rendering.
    EXPECT_TRUE(moved->dynamicRender);
}

TEST_F(EntityClassTest, SameParentAgainMovesToTheEndOfTheChildren)
{
    auto root = makeClass(), a = makeClass(), b = makeClass();
    a->updateParent(root.get());
    b->updateParent(root.get());
    // The child is taken out and appended again, so there is no duplicate and the order changes
    // from a, b to b, a.
    a->updateParent(root.get());
    ASSERT_NE(root->get_children(), nullptr);
    const auto& kids = *root->get_children();
    ASSERT_EQ(kids.size(), 2u);
    // The list holds weak pointers, which have to be locked before they can be compared with a
    // class.
    EXPECT_EQ(kids[0].lock(), b);
    EXPECT_EQ(kids[1].lock(), a);

    testsupport::LogCapture logs;
    auto lone = makeClass();
    // This class has not had a child, so its list is still null. The call logs an error instead of
    // failing.
    lone->removeChild(a.get());
    EXPECT_TRUE(logs.contains("ERROR - cannot remove child from null list"));
}

TEST_F(EntityClassTest, ParentRecordsFormingALoopAreRefused)
{
    // Records 1 -> 2 -> 3 -> 1, linked in order as the world links them.
    auto a = classFrom(R"({"id": 1, "parent": 2})"), b = classFrom(R"({"id": 2, "parent": 3})"),
         c = classFrom(R"({"id": 3, "parent": 1})");
    testsupport::LogCapture logs;
    // The first two links are accepted, as neither closes a circle. The third would make 3 a child
    // of its own descendant 1, so it is refused and 3 becomes the root of the chain.
    a->updateParent(b.get());
    b->updateParent(c.get());
    c->updateParent(a.get());
    EXPECT_TRUE(logs.contains("cannot inherit from"));
    EXPECT_EQ(c->get_parent(), nullptr);
    EXPECT_EQ(c->parentId, 0);
    // Every walk up ends.
    EXPECT_EQ(a->findRoot(), c.get());
    // An id that is not in the chain forces the walk to go all the way up. With a closed loop it
    // would not return.
    EXPECT_FALSE(a->inheritsFrom(99));
    EXPECT_TRUE(a->inheritsFrom(3));
    // A class as its own parent is refused as well.
    a->updateParent(a.get());
    // The refusal does not keep the earlier parent: a was linked to b before this call and now has
    // none.
    EXPECT_EQ(a->get_parent(), nullptr);
}

TEST_F(EntityClassTest, FamilyTreeLog)
{
    auto root = classFrom(R"({"id": 1, "name": "Root"})"), kid = classFrom(R"({"id": 2, "name": "Kid"})");
    kid->updateParent(root.get());
    testsupport::LogCapture logs;
    // The two dumps look in opposite directions. From root the child is listed with a minus sign,
    // and from kid the parent is listed with a plus sign, along with the note that there are no
    // children.
    root->dumpInheritanceTree();
    kid->dumpInheritanceTree();
    EXPECT_TRUE(logs.hasMessage("===== 'Root' FAMILY TREE ====="));
    EXPECT_TRUE(logs.hasMessage(" [Kid - 2]"));
    EXPECT_TRUE(logs.hasMessage("no children."));
    EXPECT_TRUE(logs.hasMessage(" [Root + 1]"));
    // The closing line appears once per dump, so two dumps give two.
    EXPECT_EQ(logs.count("==============================="), 2u);
}

TEST_F(EntityClassTest, TileGeometry)
{
    auto c = makeClass();
    EventCounter seen(*c);
    c->updateGeometry();
    // Repeating the update for an unchanged size must reuse the rectangle, so the tileset still
    // has one.
    c->updateGeometry();
    ASSERT_NE(c->tileset, nullptr);
    EXPECT_EQ(c->tileset->numRects(), 1);
    // A new size adds a second rectangle to the tileset and leaves the first in place. Two columns
    // by one row at a grid size of 32 give 64 x 32.
    c->setTileSize(2, 1);
    EXPECT_EQ(c->tileset->numRects(), 2);
    auto r = c->tileset->getRect(c->rectangleIndex);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width, 64);
    EXPECT_EQ(r->height, 32);
    // Just the size change sends this event. The two geometry updates above did not.
    EXPECT_EQ(seen.counts["physicsChanged"], 1);
    // The same size again adds no rectangle and sends no event.
    c->setTileSize(2, 1);
    EXPECT_EQ(c->tileset->numRects(), 2);
    EXPECT_EQ(seen.counts["physicsChanged"], 1);
}

TEST_F(EntityClassTest, CollisionTargetsThroughAncestorsAndAnyClass)
{
    coretest::FakeWorld world;
    auto parent = classFrom(R"({"id": 10})"), kid = classFrom(R"({"id": 11})"), other = classFrom(R"({"id": 7})");
    kid->updateParent(parent.get());
    auto target = other->createEntity(0, 0, false);
    target->set_id(500);

    // The flag tells how to read the number: false for a class id, true for an entity id.
    kid->addCollisionTarget(7, false);
    kid->addCollisionTarget(7, false);
    // A repeated target is counted, not ignored, so the map holds 2 for class 7.
    EXPECT_EQ((*kid->collisionClassTargets)[7], 2);
    EXPECT_TRUE(kid->collidesWith(*target));
    kid->clearCollisionTargets();
    // The map is emptied but still exists, so it may be dereferenced after clearing.
    EXPECT_TRUE(kid->collisionClassTargets->empty());
    EXPECT_FALSE(kid->collidesWith(*target));

    parent->addCollisionTarget(500, true);
    // The kid has no targets of its own left, so this match comes from its parent's list.
    EXPECT_TRUE(kid->collidesWith(*target));
    parent->clearCollisionTargets();
    // Class id 0 matches an entity of any class, here one of class 7.
    parent->addCollisionTarget(0, false);
    EXPECT_TRUE(kid->collidesWith(*target));
    // The wildcard belongs to the parent's family. This class is outside it and has no targets.
    EXPECT_FALSE(other->collidesWith(*target));
}

TEST_F(EntityClassTest, CreateEntityCentresOnThePoint)
{
    coretest::FakeWorld world;
    world.level = std::make_unique<coretest::FakeLevel>();
    auto c = makeClass();
    // The offset of the bounds counts as well as half their size. The centre is at 2 + 10 = 12 and
    // 4 + 5 = 9, so the point 100, 50 gives 88, 41, and 9, 5 gives -3, -4.
    c->get_image()->bounds = platform::geom::Rectangle(2, 4, 20, 10);
    struct Row {
        int x, y;
        bool center;
        double ex, ey;
    } rows[] = {{100, 50, true, 88, 41}, {100, 50, false, 100, 50}, {9, 5, true, -3, -4}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y) + (r.center ? " centred" : ""));
        auto e = c->createEntity(r.x, r.y, r.center);
        EXPECT_EQ(e->displayPos.x, r.ex);
        EXPECT_EQ(e->displayPos.y, r.ey);
        // The id comes from the fake level that the world holds at the moment of creation.
        EXPECT_EQ(e->get_levelId(), 77);
        // The entity has an image object of its own, separate from the class's.
        EXPECT_NE(e->get_image(), c->get_image());
    }
    // -2.5 is cut toward zero.
    c->get_image()->bounds = platform::geom::Rectangle(0, 0, 5, 5);
    auto e = c->createEntity(0, 0, true);
    EXPECT_EQ(e->displayPos.x, -2);
    // The world stays current but has no level now, so a new entity gets level id 0.
    world.level.reset();
    EXPECT_EQ(c->createEntity(0, 0, false)->get_levelId(), 0);
}

} // namespace
