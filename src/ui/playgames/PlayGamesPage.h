#pragma once
// One page of the game browser: a dark band about as tall as the screen holding one batch of nine games from
// the service, side by side as captioned thumbnails. A click on a game passes its LoadGameEvent on to the
// screen. On the user's own games ("mine") a delete icon under each game opens a confirmation strip over the
// thumbnail; confirming removes the game from the page at once, slides the games after it into the freed
// slot and asks the service to delete it; a refused delete brings the game back. Owned by PlayGamesScreen.

#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/events/Event.h"
#include "platform/events/MouseEvent.h"
#include "platform/runtime/Json.h"
#include "ui/playgames/DeleteGameButton.h"
#include "ui/playgames/GameButton.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::net {
class Loader;
}
namespace server {
class RESTClient;
class RESTClientEvent;
} // namespace server

namespace ui::playgames {

class LoadGameEvent;
class DeleteGameEvent;

class PlayGamesPage : public platform::display::Sprite {
public:
    // Share of the screen height used for the padding.
    static constexpr double PAD = 0.2;
    static constexpr int ROWS = 1;
    static constexpr int COLS = 9;
    inline static const std::string LOAD_GAME = "loadGame";
    // Width and height in pixels of a page's background, set by every page made (all pages of a screen agree).
    static inline int calcWidth = 0;
    static inline int calcHeight = 0;
    // Base address of the service's web site, from which the screenshots come (no trailing slash).
    static inline std::string WEB_HOST = "https://www.quarvel.com";
    // The picture shown for a game without a screenshot, in the program's asset tree.
    inline static const std::string PLACEHOLDER = "assets/images/plug.png";

    // Builds the page for screen page `page` and sends its list request.
    static std::shared_ptr<PlayGamesPage> create(int page, bool mine = false);
    PlayGamesPage(int page, bool mine);
    ~PlayGamesPage() override;

    void getPage(int page, bool mine);
    void gotPage(server::RESTClientEvent& event);
    void loadGame(LoadGameEvent& event);
    void deleteGame(DeleteGameEvent& event);
    void confirm(int gameId);
    void cancelDelete(platform::events::Event* event);
    void deleteConfirmed(platform::events::Event* event);
    void deleteOK(server::RESTClientEvent& event);
    // The delete was refused or never answered: the game comes back to its slot.
    void deleteFailed(server::RESTClientEvent& event);
    // Drops the game buttons and their listeners; the page itself goes with the screen.
    void cleanup();

    // Games received, deleted ones included.
    int get_count() const { return int(buttons.size()); }
    // Where the game at `slot` (its place among the games still shown) sits on the page.
    platform::geom::Point slotPosition(int slot) const;
    // Whether the game at index `index` of `buttons` is still shown (not deleted).
    bool isShown(size_t index) const { return index < _shown.size() && _shown[index]; }

    // Gap in pixels around and between thumbnails, and a thumbnail's edge length in pixels.
    int padding = 0;
    std::vector<GameButtonPtr> buttons;
    std::vector<DeleteGameButtonPtr> deleteBtns;
    int thumbsize = 0;
    int page = 0;
    bool mine = false;
    std::shared_ptr<server::RESTClient> gameClient;
    // The latest delete request, until it is answered.
    std::shared_ptr<server::RESTClient> delClient;
    platform::display::SpritePtr confirmWin;
    // Game whose deletion waits for confirmation; -1 once a strip closed.
    int pendingDelete = 0;
    platform::display::ShapePtr background;

private:
    void init();
    void onDeleteClicked(platform::events::MouseEvent& event) { deleteConfirmed(&event); }
    void onCancelClicked(platform::events::MouseEvent& event) { cancelDelete(&event); }
    void onThumbnailFailed(platform::events::Event& event);
    void addGame(const platform::runtime::Json::Value& record, int column, int row, double scale);
    void addThumbnail(GameButton& button, const platform::runtime::Json::Value& record);
    // Moves every shown game (and its delete icon) to its slot over one second.
    void slideToSlots();
    // Ends a finished delete request: listeners off, cleaned up, forgotten.
    std::shared_ptr<server::RESTClient> finishDelete(server::RESTClientEvent& event);

    // Per entry of `buttons`: still shown (false once its delete was confirmed).
    std::vector<bool> _shown;
    // Delete requests in flight and the game each one deletes.
    std::map<const server::RESTClient*, std::pair<std::shared_ptr<server::RESTClient>, int>> _deleting;
    // Screenshot loads, kept so that a failure can be reported.
    std::vector<std::shared_ptr<platform::net::Loader>> _thumbnails;
};

using PlayGamesPagePtr = std::shared_ptr<PlayGamesPage>;

} // namespace ui::playgames
