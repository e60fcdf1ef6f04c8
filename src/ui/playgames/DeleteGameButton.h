#pragma once
// The delete icon under one of the user's games. A click sends a DeleteGameEvent with the game's id from the
// button itself. The icon picture is fetched once per run, by the first delete button, and shared by all
// later ones; buttons made while it loads show it when it arrives. Owned by its page.

#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/events/MouseEvent.h"

#include <memory>
#include <string>

namespace assets {
class AssetLoader;
}

namespace ui::playgames {

class DeleteGameButton : public platform::display::Sprite {
public:
    // The icon on the asset host: "delete.png" in the toolbar's icon folder.
    inline static const std::string ICON_PATH = "/assets/icons/toolbar/delete.png";
    inline static const std::string ICON_TAG = "delete";

    static std::shared_ptr<DeleteGameButton> create(int gameId);
    explicit DeleteGameButton(int gameId) : gameId(gameId) { }

    // Shows the shared icon (taking it from the loader first when no button has yet); the event is not read.
    void addIcon(platform::events::Event* event);
    void deleteGame(platform::events::MouseEvent& event);

    // The game this icon deletes.
    int gameId;

    // One loader for every delete button of the run, made by the first; it loads the icon only.
    static inline std::shared_ptr<assets::AssetLoader> assetLoader;
    // The icon once the first button has shown it; kept for the run.
    static inline platform::display::BitmapDataPtr iconData;

    // Forgets the shared loader and icon (tests).
    static void resetShared();

private:
    void onIconLoaded(platform::events::Event& event) { addIcon(&event); }
};

using DeleteGameButtonPtr = std::shared_ptr<DeleteGameButton>;

} // namespace ui::playgames
