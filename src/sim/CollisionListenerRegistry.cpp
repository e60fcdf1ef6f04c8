/*
 * Holds two maps keyed by entity id, one for the tag and one for the pending mark. Registering
 * fills both; clearing the mark leaves the tag, so an id can stay registered with nothing pending.
 */
#include "sim/CollisionListenerRegistry.h"

#include "platform/physics/CbType.h"

namespace sim {

CollisionListenerRegistry& CollisionListenerRegistry::get_instance()
{
    static CollisionListenerRegistry instance;
    return instance;
}

std::shared_ptr<platform::physics::CbType> CollisionListenerRegistry::registerEntity(int id)
{
    auto type = platform::physics::CbType::create();
    // Registering an id twice makes a fresh tag: whoever still holds the earlier one has a tag
    // that lookups no longer return.
    entityCollisionTypes[id] = type;
    pendingRegistrations[id] = true;
    return type;
}

bool CollisionListenerRegistry::isRegistered(int id) const
{
    auto found = entityCollisionTypes.find(id);
    return found != entityCollisionTypes.end() && found->second != nullptr;
}

std::shared_ptr<platform::physics::CbType> CollisionListenerRegistry::collisionTypeForEntityId(int id) const
{
    auto found = entityCollisionTypes.find(id);
    return found == entityCollisionTypes.end() ? nullptr : found->second;
}

bool CollisionListenerRegistry::hasPendingRegistration(int id) const
{
    return pendingRegistrations.count(id) != 0;
}

bool CollisionListenerRegistry::clearPendingRegistration(int id)
{
    return pendingRegistrations.erase(id) != 0;
}

} // namespace sim
