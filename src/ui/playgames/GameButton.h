#pragma once
// The clickable area of one game in the browser; its page adds the thumbnail and caption as children. A click
// sends a LoadGameEvent with the game's id from the button itself. Owned by its page.

#include "platform/display/Sprite.h"
#include "platform/events/MouseEvent.h"

#include <memory>

namespace ui::playgames {

class GameButton : public platform::display::Sprite {
public:
    static std::shared_ptr<GameButton> create(int gameId);
    explicit GameButton(int gameId) : gameId(gameId) { }

    void loadGame(platform::events::MouseEvent& event);

    // The game this button shows.
    int gameId;
};

using GameButtonPtr = std::shared_ptr<GameButton>;

} // namespace ui::playgames
