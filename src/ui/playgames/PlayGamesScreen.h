#pragma once
// The game browser opened from the home menu, on the user's own games ("mine") or on everybody's: one long
// strip of three pages of games and a dark end band, dragged sideways with the mouse and gliding on after
// release. A click on a game loads it unless the click ended a drag (the strip moved) or came while the strip
// still glides; the chosen game's LoadGameEvent goes on to the controller. Made, set up on the stage, cleaned
// up and dropped by the application controller.

#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/events/Event.h"
#include "platform/events/MouseEvent.h"
#include "ui/playgames/LoadGameEvent.h"
#include "ui/playgames/PlayGamesPage.h"

#include <memory>
#include <vector>

namespace platform::display {
class Stage;
}

namespace ui::playgames {

class PlayGamesScreen : public platform::display::Sprite {
public:
    static std::shared_ptr<PlayGamesScreen> create(bool mine);
    explicit PlayGamesScreen(bool mine) : mine(mine) { }
    ~PlayGamesScreen() override;

    // Once the screen is on the stage: listens on the stage for presses, releases and frames.
    void setup();
    void addPage(int page, bool mine);
    void tick(platform::events::Event& event);
    void onMouseDown(platform::events::MouseEvent& event);
    void onMouseUp(platform::events::MouseEvent& event);
    void loadGame(LoadGameEvent& event);
    // Stops listening on the stage and on the pages; the controller removes the screen.
    void cleanup();

    // Width in pixels of the strip that holds loaded games (deleted ones included).
    int get_loadedWidth() const;
    // Games loaded in all pages.
    int totalCount() const;

    // The screen shows the signed-in user's games (true) or everybody's.
    const bool mine;
    std::vector<PlayGamesPagePtr> pages;
    // At rest the strip's x is at most -margin.
    int margin = 60;
    // Pixels per frame the strip moves by itself; 0 at rest.
    double velocity = 0;
    double friction = 0.95;
    // Strip x and clock time in seconds at the last measurement.
    double startX = 0;
    double startT = 0;
    bool dragging = false;
    // Still frames counted during drags.
    int holdFrames = 0;
    bool loadable = true;
    platform::display::ShapePtr finalPad;

private:
    void init();
    static double clockSeconds();
    // True while the loaded games do not fill the window: the strip rests at -margin.
    bool fitsInWindow() const;

    // The stage listened on by setup, until cleanup.
    std::weak_ptr<platform::events::EventDispatcher> _stage;
};

using PlayGamesScreenPtr = std::shared_ptr<PlayGamesScreen>;

} // namespace ui::playgames
