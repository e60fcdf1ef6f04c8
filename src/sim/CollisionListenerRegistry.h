#pragma once
// Gives each entity that a collision trigger watches as one particular object its own collision tag, keyed by
// the entity's id, and remembers to put that tag on every body the entity builds later. One for the program;
// nothing is ever removed, so registrations outlive level switches and game reloads.

#include <map>
#include <memory>

namespace platform::physics {
class CbType;
}

namespace sim {

class CollisionListenerRegistry {
public:
    static CollisionListenerRegistry& get_instance();

    // A new tag for the id, replacing an earlier one; the id is marked pending.
    std::shared_ptr<platform::physics::CbType> registerEntity(int id);
    bool isRegistered(int id) const;
    // The id's tag, or null.
    std::shared_ptr<platform::physics::CbType> collisionTypeForEntityId(int id) const;
    // The id's tag is to go on every new body of the entity.
    bool hasPendingRegistration(int id) const;
    // True when there was a pending mark to remove.
    bool clearPendingRegistration(int id);

    std::map<int, bool> pendingRegistrations;
    std::map<int, std::shared_ptr<platform::physics::CbType>> entityCollisionTypes;
};

} // namespace sim
