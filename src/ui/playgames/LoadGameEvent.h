#pragma once
// "loadGame": a game chosen in the game browser, passed up from its button through the page and the screen
// to the application controller, which loads it. Each owner passes the same event object on.

#include "platform/events/Event.h"

#include <memory>
#include <string>

namespace ui::playgames {

class LoadGameEvent : public platform::events::Event {
public:
    inline static const std::string LOAD_GAME = "loadGame";

    explicit LoadGameEvent(int gameId) : Event(LOAD_GAME), gameId(gameId) { }

    std::shared_ptr<platform::events::Event> clone() const override { return std::make_shared<LoadGameEvent>(gameId); }
    std::string toString() const override
    {
        return formatToString("LoadGameEvent", "gameId=" + std::to_string(gameId));
    }

    // The service's id of the game to load.
    int gameId;
};

} // namespace ui::playgames
