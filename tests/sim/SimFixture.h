/*
 * Wires a world, a level and a real NapeSim together, and offers helpers that make classes and
 * entities and give them bodies. A test normally calls makeClass, adjusts the returned class, then
 * calls spawn, which runs make and rebuild. Changes to a class made after that reach an existing
 * body only through another rebuild. The fixture owns all classes and entities, so the references
 * handed out stay usable during the test.
 */
#pragma once
// A world with one level whose physics world is a real NapeSim, and the body rebuild in the order the entity
// uses (body object at the whole-pixel display position, capsule flag, addBody, the registry's pending tag).

#include "platform/physics/Body.h"
#include "platform/physics/Space.h"
#include "render/LevelFixtures.h"
#include "sim/CollisionListenerRegistry.h"
#include "sim/NapePhysics.h"
#include "sim/NapeSim.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace simtest {

using leveltest::FixtureClass;
using leveltest::FixtureEntity;

// A derived fixture that overrides SetUp or TearDown must call these versions too.
class SimFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before create, which takes gravity from the world: 10 gives 300 px/s^2.
        world.gravityY = 10;
        world.level = &level;
        sim = sim::NapeSim::create();
        // The level shares ownership, so a test that replaces sim must assign it here as well.
        level.simulator = sim;
    }
    void TearDown() override
    {
        level.simulator.reset();
        sim.reset();
    }

    FixtureClass& makeClass(int w = 32, int h = 32, uint32_t argb = 0xFF808080, FixtureClass* parent = nullptr)
    {
        // Ids run 100, 101 and so on. Holding each class by pointer keeps earlier references valid
        // when the vector grows.
        classes.push_back(
            std::make_unique<FixtureClass>(100 + int(classes.size()), leveltest::solidImage(w, h, argb), 1, parent));
        return *classes.back();
    }
    FixtureClass& makeClass(std::shared_ptr<assets::Image> image, FixtureClass* parent = nullptr)
    {
        classes.push_back(std::make_unique<FixtureClass>(100 + int(classes.size()), std::move(image), 1, parent));
        return *classes.back();
    }
    std::shared_ptr<FixtureEntity> make(FixtureClass& cls, double x = 0, double y = 0)
    {
        // Ids follow the list size, starting at 1, so removing the last entity lets the next one
        // reuse its id.
        auto e = std::make_shared<FixtureEntity>(int(entities.size()) + 1, &cls, x, y);
        entities.push_back(e);
        return e;
    }
    // Entity.rebuildPhysics: retire the old body, then build the new one.
    void rebuild(FixtureEntity& e, const std::shared_ptr<core::IEntity>& self)
    {
        // A first build has nothing to retire. Otherwise the body leaves the space before its
        // physics object is cleaned up and released.
        if (e.physics) {
            sim->destroyPhysics(e.physics.get());
            e.physics->cleanup();
            e.physics.reset();
        }
        auto physics =
            sim::NapePhysics::create(NumberFormat::toInt(e.displayPos.x), NumberFormat::toInt(e.displayPos.y));
        if (e.cls->collider && *e.cls->collider == "capsule") physics->compoundShape = true;
        // The physics must be on the entity by now, since addBody is handed only the entity.
        e.physics = physics;
        // An attached entity neither collides nor is solid, whatever its class says.
        if (e.attachedTo) {
            sim->addBody(self, false, false);
        } else {
            sim->addBody(self, e.cls->collides, e.cls->solid);
        }
        auto& registry = sim::CollisionListenerRegistry::get_instance();
        // The pending mark is not cleared here, so every later rebuild tags its new body too.
        if (registry.hasPendingRegistration(e.id)) physics->addCbType(registry.collisionTypeForEntityId(e.id));
    }
    std::shared_ptr<FixtureEntity> spawn(FixtureClass& cls, double x = 0, double y = 0)
    {
        auto e = make(cls, x, y);
        rebuild(*e, e);
        return e;
    }
    static platform::physics::Body& bodyOf(const FixtureEntity& e)
    {
        // The cast is unchecked: call this only once the entity has physics with a body.
        return *static_cast<sim::NapePhysics&>(*e.physics).body;
    }
    static sim::NapePhysics& physicsOf(const FixtureEntity& e) { return static_cast<sim::NapePhysics&>(*e.physics); }

    using NumberFormat = platform::runtime::NumberFormat;
    leveltest::FixtureWorld world;
    leveltest::FixtureLevel level;
    std::shared_ptr<sim::NapeSim> sim;
    // Entities point at these classes, so this list is declared first and destroyed after them.
    std::vector<std::unique_ptr<FixtureClass>> classes;
    std::vector<std::shared_ptr<FixtureEntity>> entities;
};

} // namespace simtest
