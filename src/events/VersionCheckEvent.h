#pragma once
// The answer to a version check of a stored record (the game, an entity class, a behaviour graph, a sprite):
// `needsUpdate` tells the editor waiting on the sender that its copy is stale and has to be reloaded.

#include "platform/events/Event.h"

namespace events {

class VersionCheckEvent : public platform::events::Event {
public:
    inline static const std::string VERSION_CHECK_COMPLETE = "VersionCheckComplete";

    explicit VersionCheckEvent(bool needsUpdate, bool bubbles = false, bool cancelable = false);

    std::shared_ptr<platform::events::Event> clone() const override;
    std::string toString() const override;

    const bool needsUpdate;
};

} // namespace events
