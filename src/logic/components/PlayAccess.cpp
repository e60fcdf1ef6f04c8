/*
 * Reaches the running game one step at a time, world first, then level or class, and answers null
 * as soon as a step is missing.
 */
#include "logic/components/PlayAccess.h"

#include "core/Entity.h"
#include "core/EntityClass.h"
#include "game/Level.h"
#include "game/World.h"

namespace logic::components {

game::World* PlayAccess::world()
{
    // The existence test comes first so that asking for the instance never starts a world. The
    // returned pointer carries no ownership.
    return game::World::exists() ? game::World::get_instance().get() : nullptr;
}

std::shared_ptr<game::Level> PlayAccess::level()
{
    auto* w = world();
    return w ? w->get_currentLevel() : nullptr;
}

std::shared_ptr<core::EntityClass> PlayAccess::classById(int id)
{
    auto* w = world();
    return w ? w->classById(id) : nullptr;
}

std::shared_ptr<core::Entity> PlayAccess::entity(const EntityPtr& e)
{
    return std::dynamic_pointer_cast<core::Entity>(e);
}

std::string PlayAccess::classText(const core::IEntityClass* c)
{
    if (!c) return "null";
    return c->get_name() + " (" + std::to_string(c->get_id()) + ")";
}

bool PlayAccess::inPlay(const core::Entity& e, const game::Level* level)
{
    if (!level || !e.get_entityClass() || e.zombie) return false;
    for (const auto* map : {&level->entities, &level->bgEntities, &level->uiEntities}) {
        const auto* held = map->get(e.get_key());
        // Compares addresses as well as keys, because the key could be filed for a different
        // entity object.
        if (held && held->get() == &e) return true;
    }
    return false;
}

} // namespace logic::components
