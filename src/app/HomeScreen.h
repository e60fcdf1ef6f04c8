#pragma once
// The home menu shown when the program starts without a game: New Game, My Games and Play Games, handed to
// the controller as "make", "mine" and "play". This is the least of it the controller needs: the screen, its
// three events and its layout call on every resize; the sign-in check, the icon buttons and the sign-in
// screen come with the shell's screens.

#include "platform/display/Sprite.h"
#include "platform/events/Event.h"

#include <memory>
#include <string>

namespace app {

class HomeScreen : public platform::display::Sprite {
public:
    inline static const std::string MAKE = "make";
    inline static const std::string PLAY = "play";
    inline static const std::string MINE = "mine";

    static std::shared_ptr<HomeScreen> create() { return std::make_shared<HomeScreen>(); }

    // Lays the screen out for the current design size; nothing to place yet.
    void updateLayout() { }

    // What the three buttons do: each dispatches its plain event.
    void makeGames() { dispatchPlain(MAKE); }
    void myGames() { dispatchPlain(MINE); }
    void playGames() { dispatchPlain(PLAY); }

private:
    void dispatchPlain(const std::string& type)
    {
        platform::events::Event event(type);
        dispatchEvent(event);
    }
};

} // namespace app
