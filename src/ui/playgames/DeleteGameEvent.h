#pragma once
// "deleteGame": the delete icon under one of the user's games was clicked; its page asks for confirmation.

#include "platform/events/Event.h"

#include <memory>
#include <string>

namespace ui::playgames {

class DeleteGameEvent : public platform::events::Event {
public:
    inline static const std::string DELETE_GAME = "deleteGame";

    explicit DeleteGameEvent(int gameId) : Event(DELETE_GAME), gameId(gameId) { }

    std::shared_ptr<platform::events::Event> clone() const override
    {
        return std::make_shared<DeleteGameEvent>(gameId);
    }
    std::string toString() const override
    {
        return formatToString("DeleteGameEvent", "gameId=" + std::to_string(gameId));
    }

    // The service's id of the game to delete.
    int gameId;
};

} // namespace ui::playgames
