/*
 * Makes a clickable sprite for one game that answers a click by dispatching a LoadGameEvent with
 * its id.
 */
#include "ui/playgames/GameButton.h"

#include "platform/runtime/Log.h"
#include "ui/playgames/LoadGameEvent.h"

namespace ui::playgames {

std::shared_ptr<GameButton> GameButton::create(int gameId)
{
    auto button = std::make_shared<GameButton>(gameId);
    button->setButtonMode(true);
    button->addEventListener(platform::events::MouseEvent::CLICK, button.get(), &GameButton::loadGame);
    return button;
}

void GameButton::loadGame(platform::events::MouseEvent&)
{
    QLOG("Select game:", gameId);
    // The event lives on the stack, so it ends with this call.
    LoadGameEvent event(gameId);
    dispatchEvent(event);
}

} // namespace ui::playgames
