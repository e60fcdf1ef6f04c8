// The current-world accessor through which the lower packages reach the open game.

#include "core/IEntity.h"
#include "core/IEntityClass.h"
#include "core/IParticle.h"
#include "game/ILevel.h"
#include "game/IWorld.h"
#include "render/IRenderSurface.h"
#include "sim/ISim.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the static pointer to the current world, and that an entity and its class look the same
// through each interface. The three small classes answer the pure virtual methods with fixed
// values, which leaves the interfaces' own behaviour to be tested: the registration, field
// defaults and pointer conversions. Worlds, classes and entities are linked by raw pointers that
// own nothing, so the target has to outlive its users.
class OneWorld : public game::IWorld {
public:
    game::ILevel* get_level() const override { return nullptr; }
    int get_viewWidth() const override { return 960; }
    int get_viewHeight() const override { return 640; }
};

// The registration is static, so the test needs it empty at the start and leaves it empty.
// OneWorld has no destructor of its own: the base class does the clearing, and only when the dying
// world is the registered one.
TEST(CurrentWorld, IsClearedWhenItsWorldGoes)
{
    EXPECT_EQ(game::IWorld::get_current(), nullptr);
    auto first = std::make_unique<OneWorld>();
    game::IWorld::set_current(first.get());
    EXPECT_EQ(game::IWorld::get_current(), first.get());

    // A second world that is not current leaves the registration alone when it goes.
    auto other = std::make_unique<OneWorld>();
    other.reset();
    EXPECT_EQ(game::IWorld::get_current(), first.get());

    first.reset();
    EXPECT_EQ(game::IWorld::get_current(), nullptr);
}

class OneClass : public core::IEntityClass {
public:
    explicit OneClass(int id, OneClass* parent = nullptr) : _id(id), _parent(parent) { }
    int get_id() const override { return _id; }
    OneClass* get_parent() const override { return _parent; }
    std::vector<const util::IMailbox*> get_mailboxes() const override { return {}; }
    // Walks up the parents by recursion and ends with false at a class without one. The class's
    // own id is not compared, so child 2 inherits from 1 but not from 2. A loop of parents would
    // never return.
    bool inheritsFrom(int id) const override { return _parent && (_parent->_id == id || _parent->inheritsFrom(id)); }
    int get_gameLayer() const override { return 1; }
    int get_cols() const override { return 1; }
    int get_rows() const override { return 1; }
    bool get_moves() const override { return false; }
    bool get_physicsRotEnabled() const override { return false; }
    void updateGeometry() override { rectangleIndex = 0; }

private:
    int _id;
    OneClass* _parent;
};

class OneEntity : public core::IEntity {
public:
    explicit OneEntity(OneClass* entityClass) : _class(entityClass) { }
    int get_id() const override { return 7; }
    std::optional<std::string> get_name() const override { return "Object 1"; }
    OneClass* get_entityClass() const override { return _class; }
    std::string toString() const override { return "Object 1"; }
    std::shared_ptr<assets::Image> get_image() const override { return nullptr; }
    core::IEntity* get_attachedTo() const override { return nullptr; }
    core::IParticle* get_particle() const override { return nullptr; }
    math::Vector2D get_origin() override { return displayPos; }
    math::Vector2D get_fastOrigin() override { return displayPos; }
    void preRender() override { }

private:
    OneClass* _class;
};

// The message registry and the render and physics code see one entity and one class, whichever interface they
// hold.
TEST(EntityInterfaces, OneEntityAndOneClassThroughEitherView)
{
    // Declared before child and entity so that it is destroyed after them.
    OneClass parent(1);
    OneClass child(2, &parent);
    OneEntity entity(&child);
    const util::IMessageEntity& asMessage = entity;
    // The casts compare the same base subobject: with several bases, its address may differ from
    // that of the whole object.
    EXPECT_EQ(asMessage.get_entityClass(), static_cast<const util::IMessageClass*>(&child));
    EXPECT_EQ(asMessage.get_entityClass()->get_parent(), static_cast<const util::IMessageClass*>(&parent));
    EXPECT_TRUE(child.inheritsFrom(1));
    EXPECT_FALSE(child.inheritsFrom(2));
    EXPECT_EQ(entity.bucketCount, 0);
    EXPECT_EQ(entity.initialScale.x, 1);
    EXPECT_EQ(game::ILevel::MAP_UI, 2);
}

} // namespace
