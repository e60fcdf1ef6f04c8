#pragma once
// Sent on an entity class when one of its entities leaves play (removal from the game, particle retirement,
// detachment, pawn removal).

#include "platform/events/Event.h"

#include <memory>

namespace core {
class IEntity;
}

namespace events {

class DespawnEvent : public platform::events::Event {
public:
    inline static const std::string DESPAWNED = "Despawned";

    explicit DespawnEvent(std::shared_ptr<core::IEntity> entity, bool bubbles = false, bool cancelable = false);

    std::shared_ptr<platform::events::Event> clone() const override;
    std::string toString() const override;

    const std::shared_ptr<core::IEntity> entity;
};

} // namespace events
