#pragma once
// The game browser the controller opens from the home menu, on the user's own games or on everybody's. This
// is the least of it the controller needs: made with the flag, set up once on the stage, cleaned up when left,
// and the "loadGame" (LoadGameEvent) it sends up when a game is chosen; the pages of games, their requests and
// the dragged strip come with the shell's screens.

#include "platform/display/Sprite.h"
#include "ui/playgames/LoadGameEvent.h"

#include <memory>

namespace ui::playgames {

class PlayGamesScreen : public platform::display::Sprite {
public:
    static std::shared_ptr<PlayGamesScreen> create(bool mine) { return std::make_shared<PlayGamesScreen>(mine); }
    explicit PlayGamesScreen(bool mine) : mine(mine) { }

    // The screen shows the signed-in user's games (true) or games made by others.
    const bool mine;

    // Once on the stage; the screen has nothing to listen to yet.
    void setup() { _setUp = true; }
    void cleanup() { _setUp = false; }
    bool isSetUp() const { return _setUp; }

    // What a chosen game's button does: passes the game up as a LoadGameEvent.
    void select(int gameId)
    {
        LoadGameEvent event(gameId);
        dispatchEvent(event);
    }

private:
    bool _setUp = false;
};

} // namespace ui::playgames
