#pragma once
// Sent on an entity class when one of its entities comes into play at run time (spawn, particle, attachment,
// pawn). The event holds the entity for as long as someone holds the event.

#include "platform/events/Event.h"

#include <memory>

namespace core {
class IEntity;
}

namespace events {

class SpawnEvent : public platform::events::Event {
public:
    inline static const std::string SPAWNED = "spawned";

    explicit SpawnEvent(std::shared_ptr<core::IEntity> entity, bool bubbles = false, bool cancelable = false);

    std::shared_ptr<platform::events::Event> clone() const override;
    std::string toString() const override;

    const std::shared_ptr<core::IEntity> entity;
};

} // namespace events
