/*
 * Shows one page of games as a grid and, when mine is set, lets them be deleted. init requests the
 * page, gotPage adds a button for each usable record, and a click on a game is passed on as a
 * LoadGameEvent. A deletion goes from deleteGame through confirm to deleteConfirmed, which hides
 * the game before the server answers; deleteOK then forgets the request, while deleteFailed shows
 * the game again. buttons, _shown and, when filled, deleteBtns share one index, so entries are
 * hidden rather than erased.
 */
#include "ui/playgames/PlayGamesPage.h"

#include "app/Builder.h"
#include "components/HBox.h"
#include "components/Label.h"
#include "components/PushButton.h"
#include "model/User.h"
#include "platform/assets/Assets.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Graphics.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/net/Loader.h"
#include "platform/net/URLRequest.h"
#include "platform/runtime/Log.h"
#include "platform/tween/Actuate.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"
#include "ui/playgames/DeleteGameEvent.h"
#include "ui/playgames/LoadGameEvent.h"

#include <cmath>

namespace ui::playgames {

using platform::events::MouseEvent;
using platform::runtime::Json;
using platform::tween::Actuate;
using server::RESTClientEvent;

namespace {

// Height in pixels of the confirmation strip.
constexpr int STRIP_HEIGHT = 40;

// A member of a game record as caption text: "null" when it is missing.
std::string pageMemberText(const Json::Value& record, const char* key)
{
    const Json::Value* v = Json::find(record, key);
    return v ? Json::toText(*v) : std::string("null");
}

} // namespace

std::shared_ptr<PlayGamesPage> PlayGamesPage::create(int page, bool mine)
{
    auto p = std::make_shared<PlayGamesPage>(page, mine);
    p->init();
    return p;
}

PlayGamesPage::PlayGamesPage(int pageIndex, bool mineFlag) : page(pageIndex), mine(mineFlag) { }

PlayGamesPage::~PlayGamesPage()
{
    // Late replies of this page's clients reach nobody.
    if (gameClient) gameClient->cleanup();
    // Each unanswered delete has its own client in the map, so all of them are cleaned up, not
    // just the latest one in delClient.
    for (auto& [raw, entry] : _deleting) entry.first->cleanup();
    for (auto& loader : _thumbnails) loader->unload();
}

void PlayGamesPage::init()
{
    gameClient = server::RESTClient::create("game");
    // padding comes first because thumbsize is worked out from the height left after two paddings.
    // Both are cut to whole pixels.
    padding = int(app::Builder::HEIGHT * PAD / ROWS);
    thumbsize = int((app::Builder::HEIGHT - 2 * padding) / ROWS);
    calcWidth = thumbsize * COLS + padding * COLS;
    calcHeight = thumbsize * ROWS + 2 * padding + 10;

    background = platform::display::Shape::create();
    background->graphics()->beginFill(0x000000, 1);
    background->graphics()->drawRect(0, 0, calcWidth, calcHeight);
    background->graphics()->endFill();
    background->setAlpha(0.45);
    addChild(background);

    QLOG("New game page:", page);
    // Attached before the request goes out, so the reply cannot arrive unheard.
    gameClient->addEventListener(RESTClientEvent::SUCCESS, this, &PlayGamesPage::gotPage);
    getPage(page, mine);
}

void PlayGamesPage::getPage(int pageIndex, bool mineFlag)
{
    Json::Value params = Json::Value::object();
    if (mineFlag) params["mine"] = "true";
    // The server receives the page index times 9, so page 2 is sent as 18.
    params["page"] = pageIndex * 9;
    gameClient->invoke("play_games", params);
}

// Slots fill row by row. With COLS at 3, thumbsize 100 and padding 10, slot 4 is column 1, row 1
// and lies at 120, 120. The formula has to agree with the one in addGame, or games would shift
// when slideToSlots first runs.
platform::geom::Point PlayGamesPage::slotPosition(int slot) const
{
    const int column = slot % COLS;
    const int row = slot / COLS;
    return {double(column * thumbsize + (column + 1) * padding), double(row * thumbsize + (row + 1) * padding)};
}

void PlayGamesPage::gotPage(RESTClientEvent& event)
{
    QLOG("got pages:", Json::toText(event.response));
    if (!event.response.is_array()) {
        QLOG("ERROR: the games of page ", page, " are not a list; the page stays empty");
        return;
    }
    int column = 0;
    int row = 0;
    // Inside a button 300 units equal one thumbsize, so the caption at y 300 starts one thumbnail
    // height below the button's top. A thumbsize of 150 gives 0.5.
    const double scale = thumbsize / 300.0;
    for (const auto& element : event.response) {
        const Json::Value* record = Json::find(element, "game");
        if (!record || !record->is_object()) {
            QLOG("ERROR: a game of page ", page, " has no game record, skipped: ", Json::toText(element));
            continue;
        }
        addGame(*record, column, row, scale);
        // The position moves on only after a game was added, so a skipped record leaves no gap in
        // the grid.
        if (++column == COLS) {
            column = 0;
            ++row;
        }
    }
}

void PlayGamesPage::addGame(const Json::Value& record, int column, int row, double scale)
{
    const int gameId = Json::readInt(record, "id");
    auto button = GameButton::create(gameId);
    button->addEventListener(LoadGameEvent::LOAD_GAME, this, &PlayGamesPage::loadGame);
    buttons.push_back(button);
    // Pushed together with the button, because the two lists are read by the same index.
    _shown.push_back(true);
    addChild(button);
    button->setX(column * thumbsize + (column + 1) * padding);
    button->setY(row * thumbsize + (row + 1) * padding);
    button->setScaleX(scale);
    button->setScaleY(scale);

    addThumbnail(*button, record);
    // Sized to its text: a label of fixed width 0 would show nothing.
    components::Label::create(button.get(), 0, 300,
                              pageMemberText(record, "name") + " by " + pageMemberText(record, "username"), -1, true);

    // Without mine the method ends here and deleteBtns stays empty, which is why other methods
    // compare the index with its size first.
    if (!mine) return;
    auto del = DeleteGameButton::create(gameId);
    del->setAlpha(0.7);
    addChild(del);
    deleteBtns.push_back(del);
    // The icon is a child of the page, not of the scaled button, so its offsets are in page
    // pixels. slideToSlots repeats the same -32 and +4 and has to change with them.
    del->setX(button->x() + thumbsize - 32);
    del->setY(button->y() + thumbsize + 4);
    del->addEventListener(DeleteGameEvent::DELETE_GAME, this, &PlayGamesPage::deleteGame);
}

void PlayGamesPage::addThumbnail(GameButton& button, const Json::Value& record)
{
    if (Json::readBool(record, "has_screenshot")) {
        const std::string url = WEB_HOST +
                                model::User::assetPath(Json::readInt(record, "user_id"), Json::readInt(record, "id")) +
                                "screenshot.png";
        auto loader = platform::net::Loader::create();
        loader->contentLoaderInfo()->addEventListener(platform::events::IOErrorEvent::IO_ERROR, this,
                                                      &PlayGamesPage::onThumbnailFailed);
        // Index 0 keeps the picture behind the caption.
        button.addChildAt(loader, 0);
        // Kept so that the destructor can unload it.
        _thumbnails.push_back(loader);
        if (!loader->load(platform::net::URLRequest(url)))
            QLOG("ERROR: screenshot request refused: ", platform::net::URLRequest::withoutQuery(url));
        return;
    }
    auto placeholder = platform::assets::Assets::getBitmapData(PLACEHOLDER);
    if (!placeholder) QLOG("ERROR: the placeholder picture ", PLACEHOLDER, " is not packaged; no thumbnail");
    button.addChildAt(platform::display::Bitmap::create(placeholder), 0);
}

void PlayGamesPage::onThumbnailFailed(platform::events::Event& event)
{
    QLOG("ERROR: a screenshot of page ", page, " did not load, the game shows its caption only: ", event.toString());
}

void PlayGamesPage::loadGame(LoadGameEvent& event)
{
    QLOG("load game (page)");
    dispatchEvent(event);
}

void PlayGamesPage::deleteGame(DeleteGameEvent& event)
{
    QLOG("delete game (page)");
    const int gameId = event.gameId;
    // An id without a button here opens no strip. If two buttons shared an id, confirm would run
    // twice and the second strip would replace the first.
    for (const auto& button : buttons) {
        if (button && button->gameId == gameId) confirm(gameId);
    }
}

void PlayGamesPage::confirm(int gameId)
{
    pendingDelete = gameId;
    // An earlier strip is taken down first, so one question at most is on the page.
    if (confirmWin) removeChild(confirmWin);
    confirmWin = platform::display::Sprite::create();
    confirmWin->graphics()->beginFill(0x000000, 1);
    confirmWin->graphics()->drawRect(0, 0, thumbsize, STRIP_HEIGHT);
    confirmWin->graphics()->endFill();

    auto box = components::HBox::create(confirmWin.get(), 4, 4);
    // Each button gets half the strip less 8 pixels: a thumbsize of 160 gives 72.
    const int width = thumbsize / 2 - 8;
    auto yes = components::PushButton::create(box.get(), 0, 0, "Delete",
                                              platform::events::Listener::method(this, &PlayGamesPage::onDeleteClicked),
                                              width, 32);
    auto no = components::PushButton::create(box.get(), 0, 0, "Cancel",
                                             platform::events::Listener::method(this, &PlayGamesPage::onCancelClicked),
                                             width, 32);

    // The search runs from the back, so among buttons with the same id the one added last gets the
    // strip.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        if (*it && (*it)->gameId == gameId) {
            confirmWin->setX((*it)->x());
            // The strip's drawn height: its buttons' caption frames reach further down than they show.
            confirmWin->setY((*it)->y() + thumbsize - STRIP_HEIGHT);
            break;
        }
    }
    // The strip starts fully transparent and is added last, above the games, then fades in to 0.8
    // within a second.
    confirmWin->setAlpha(0);
    addChild(confirmWin);
    Actuate::tween(confirmWin, 1.0, {{"alpha", 0.8}});
}

void PlayGamesPage::cancelDelete(platform::events::Event*)
{
    // -1 stands for no game awaiting confirmation.
    pendingDelete = -1;
    if (confirmWin) removeChild(confirmWin);
    confirmWin.reset();
}

void PlayGamesPage::deleteConfirmed(platform::events::Event*)
{
    // Copied first, because cancelDelete resets pendingDelete.
    const int gameId = pendingDelete;
    cancelDelete(nullptr);
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (!_shown[i] || buttons[i]->gameId != gameId) continue;
        // Only the flag changes and the list entries stay, so deleteFailed can bring the game back
        // at its old index.
        _shown[i] = false;
        // The parent test skips a button that is no longer on the page, for example after cleanup.
        if (buttons[i]->parent() == this) removeChild(buttons[i]);
        if (i < deleteBtns.size() && deleteBtns[i]->parent() == this) removeChild(deleteBtns[i]);
    }
    slideToSlots();

    delClient = server::RESTClient::create("game");
    // Several deletes can be under way at once. The map keeps each client alive with its game id,
    // even after delClient has moved on to a later one.
    _deleting[delClient.get()] = {delClient, gameId};
    delClient->addEventListener(RESTClientEvent::SUCCESS, this, &PlayGamesPage::deleteOK);
    delClient->addEventListener(RESTClientEvent::FAILURE, this, &PlayGamesPage::deleteFailed);
    Json::Value params = Json::Value::object();
    params["id"] = gameId;
    delClient->invoke("delete", params);
}

// Moves the shown games together without gaps. slot counts shown games only: if the second of
// three is hidden, the third slides from slot 2 to slot 1, and its delete icon goes with it.
void PlayGamesPage::slideToSlots()
{
    int slot = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (!_shown[i]) continue;
        const auto at = slotPosition(slot++);
        const auto& button = buttons[i];
        // Always a new tween, even to where the game stands now: it replaces a slide still under way elsewhere.
        Actuate::tween(button, 1.0, {{"x", at.x}, {"y", at.y}});
        if (i < deleteBtns.size()) {
            const double dx = at.x + thumbsize - 32;
            const double dy = at.y + thumbsize + 4;
            const auto& del = deleteBtns[i];
            Actuate::tween(del, 1.0, {{"x", dx}, {"y", dy}});
        }
    }
}

// Finds the delete request that the event answers and detaches its client, or returns null when
// the sender is not in the map. The map entry is left for the caller to erase, because
// deleteFailed still needs the game id from it.
std::shared_ptr<server::RESTClient> PlayGamesPage::finishDelete(RESTClientEvent& event)
{
    auto* answered = event.targetAs<server::RESTClient>();
    auto it = answered ? _deleting.find(answered) : _deleting.end();
    if (it == _deleting.end()) return nullptr;
    // A copy of the shared pointer, so the client outlives the erase of its map entry in the
    // caller.
    auto client = it->second.first;
    client->removeEventListener(RESTClientEvent::SUCCESS, this, &PlayGamesPage::deleteOK);
    client->removeEventListener(RESTClientEvent::FAILURE, this, &PlayGamesPage::deleteFailed);
    client->cleanup();
    // delClient may already hold a later request, which has to stay.
    if (delClient == client) delClient.reset();
    return client;
}

void PlayGamesPage::deleteOK(RESTClientEvent& event)
{
    QLOG("game deletion OK");
    auto client = finishDelete(event);
    if (client) _deleting.erase(client.get());
}

void PlayGamesPage::deleteFailed(RESTClientEvent& event)
{
    auto client = finishDelete(event);
    if (!client) return;
    // Read before the erase, since operator[] would afterwards insert an empty entry.
    const int gameId = _deleting[client.get()].second;
    _deleting.erase(client.get());
    QLOG("ERROR: game ", gameId, " was not deleted (", Json::toText(event.response), "); it is shown again");
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Only hidden buttons with this id return; the slide then moves the other games to make
        // room.
        if (_shown[i] || buttons[i]->gameId != gameId) continue;
        _shown[i] = true;
        addChild(buttons[i]);
        if (i < deleteBtns.size()) addChild(deleteBtns[i]);
    }
    slideToSlots();
}

// Detaches the game buttons and takes them off the page. Those already removed by a delete lose
// only their listener, and the lists keep their entries.
void PlayGamesPage::cleanup()
{
    for (const auto& button : buttons) {
        if (!button) continue;
        button->removeEventListener(LoadGameEvent::LOAD_GAME, this, &PlayGamesPage::loadGame);
        if (button->parent() == this) removeChild(button);
    }
}

} // namespace ui::playgames
