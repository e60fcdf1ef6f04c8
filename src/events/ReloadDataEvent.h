#pragma once
// Sent by the world once reloaded level records or game properties have been applied.

#include "platform/events/Event.h"

namespace events {

class ReloadDataEvent : public platform::events::Event {
public:
    inline static const std::string LEVEL_RELOAD_COMPLETE = "levelReloadComplete";
    inline static const std::string GAME_RELOAD_COMPLETE = "gameReloadComplete";

    explicit ReloadDataEvent(std::string type, bool bubbles = false, bool cancelable = false);

    std::shared_ptr<platform::events::Event> clone() const override;
    std::string toString() const override;
};

} // namespace events
