// A page of the game browser against the service stand-in: its geometry, the places and captions of its games,
// thumbnails, its list request, and the delete flow with its confirmation strip.
#include "ui/playgames/PlayGamesPage.h"

#include "components/Label.h"
#include "components/PushButton.h"
#include "platform/display/Bitmap.h"
#include "platform/net/Loader.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"
#include "support/EventRecorder.h"
#include "ui/playgames/DeleteGameEvent.h"
#include "ui/playgames/LoadGameEvent.h"
#include "ui/playgames/ScreenFixture.h"

#include <gtest/gtest.h>

using servicetest::Forced;
using servicetest::Json;
using ui::playgames::DeleteGameButton;
using ui::playgames::GameButton;
using ui::playgames::PlayGamesPage;

namespace {

class PlayGamesPageTest : public screentest::ScreenFixture {
protected:
    // Games of `author` named "Game 1" ... "Game n" (ids in order).
    std::vector<int> addGames(int n, int author, bool screenshots = false)
    {
        std::vector<int> ids;
        for (int i = 1; i <= n; ++i) {
            Json g = Json::object();
            g["name"] = "Game " + std::to_string(i);
            g["user_id"] = author;
            g["has_screenshot"] = screenshots;
            // The service assigns the id. Keeping the ids in creation order lets a test match them
            // with the indexes of the page's buttons.
            ids.push_back(service->addGame(g));
        }
        return ids;
    }
    std::shared_ptr<PlayGamesPage> openPage(int page, bool mine)
    {
        // Creating the page already sends its list request, even before it is on the stage. settle
        // then lets the reply come in, so callers find the games in place.
        auto p = PlayGamesPage::create(page, mine);
        root->addChild(p);
        settle();
        return p;
    }
    static std::string caption(const GameButton& button)
    {
        // Searched by type, because child 0 is the picture: a bitmap for the placeholder or a
        // loader for a screenshot.
        for (int i = 0; i < button.numChildren(); ++i)
            if (auto label = std::dynamic_pointer_cast<components::Label>(button.getChildAt(i)))
                return label->get_text();
        return "(none)";
    }
    // Clicks a widget of the confirmation strip ("Delete" or "Cancel").
    void clickStrip(const PlayGamesPage& page, const std::string& caption)
    {
        // A failed ASSERT leaves only this helper. The calling test goes on, so its own checks
        // afterwards may fail as well.
        ASSERT_NE(page.confirmWin, nullptr);
        // The strip's first child is the container that holds the buttons. The local pointer keeps
        // it alive while the click handler drops the strip from the page.
        auto box = std::dynamic_pointer_cast<platform::display::DisplayObjectContainer>(page.confirmWin->getChildAt(0));
        ASSERT_NE(box, nullptr);
        for (int i = 0; i < box->numChildren(); ++i) {
            auto b = std::dynamic_pointer_cast<components::PushButton>(box->getChildAt(i));
            if (b && b->get_label() == caption) {
                clickOn(*b);
                // Stops at once, because the click has changed the page: after Cancel, confirmWin
                // is already null.
                return;
            }
        }
        FAIL() << "no " << caption << " button";
    }
    void clickDeleteIcon(const PlayGamesPage& page, size_t index)
    {
        ASSERT_LT(index, page.deleteBtns.size());
        platform::events::MouseEvent click(platform::events::MouseEvent::CLICK);
        // Sent straight to the button instead of through the pointer, so it works wherever the
        // button lies and also while its icon has not loaded.
        page.deleteBtns[index]->dispatchEvent(click);
    }
    // The x of every game still on the page, in order.
    static std::vector<double> shownX(const PlayGamesPage& page)
    {
        std::vector<double> xs;
        // A deleted game stays in buttons and only loses its parent, so the parent tells which
        // games are still shown.
        for (size_t i = 0; i < page.buttons.size(); ++i)
            if (page.buttons[i]->parent() == &page) xs.push_back(page.buttons[i]->x());
        return xs;
    }
};

} // namespace

// The padding is a fifth of the height rounded down, the thumbnail is the height less two
// paddings, and the width holds nine thumbnails each with one padding. For 333 that gives 66, then
// 333 - 132 = 201, then 9 * 267 = 2403. The calculated height is the screen height plus 10.
TEST_F(PlayGamesPageTest, GeometryFromTheScreenHeight)
{
    struct Case {
        int height, padding, thumbsize, calcWidth, calcHeight;
    } cases[] = {{640, 128, 384, 4608, 650}, {500, 100, 300, 3600, 510}, {333, 66, 201, 2403, 343}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // Has to be set before create, which derives the sizes from it. calcWidth and calcHeight
        // belong to the class and not to one page, so they follow the height in force.
        app::Builder::HEIGHT = c.height;
        auto page = PlayGamesPage::create(0, false);
        EXPECT_EQ(page->padding, c.padding);
        EXPECT_EQ(page->thumbsize, c.thumbsize);
        EXPECT_EQ(PlayGamesPage::calcWidth, c.calcWidth);
        EXPECT_EQ(PlayGamesPage::calcHeight, c.calcHeight);
        EXPECT_EQ(page->width(), c.calcWidth) << "the dark band";
        EXPECT_EQ(page->background->alpha(), 0.45);
        // Lets this page's list request finish before the next height is set.
        settle();
    }
}

TEST_F(PlayGamesPageTest, PlacesCaptionsAndThumbnails)
{
    auto author = service->addUser("ada", "ada@example.org", "pw");
    // Ten games: the list reply of this test is forced to hold them all (the stand-in sends nine a page).
    Json list = Json::array();
    for (int i = 1; i <= 10; ++i) {
        Json g;
        g["id"] = 100 + i;
        g["name"] = "Game " + std::to_string(i);
        g["username"] = "ada";
        g["user_id"] = author.id;
        // Only the second game, id 102 at index 1, has a screenshot. The others must show the
        // placeholder.
        g["has_screenshot"] = i == 2;
        list.push_back(Json{{"game", g}});
    }
    // The third game loses its author and the fourth its name. Each missing field must appear as
    // the word null in the caption, while the rest of the record is still used.
    list[2]["game"].erase("username");
    list[3]["game"].erase("name");
    service->answer("/game/play_games", Forced{200, platform::runtime::Json::stringify(list)});
    const std::string shot = "/assets/users/" + model::User::assetKey(author.id) + "/user_" +
                             std::to_string(author.id) + "/game_102/screenshot.png";
    // Served under the path the page is expected to build from the author's id and the game's id.
    // A wrong path would leave the loader below without content.
    service->serveFile(shot, kittest::readFile(screentest::screenFixtures() + "/screenshot.png"));

    auto page = openPage(0, false);
    ASSERT_EQ(page->get_count(), 10);
    struct Place {
        int index;
        double x, y;
    } places[] = {{0, 128, 128}, {8, 4224, 128}, {9, 128, 640}};
    // Places are 128 + 512 * column, with 512 being thumbnail plus padding. Index 8 is the ninth
    // column, 128 + 4096 = 4224, and index 9 starts the second row at y 128 + 512 = 640.
    for (const auto& p : places) {
        SCOPED_TRACE(p.index);
        EXPECT_EQ(page->buttons[p.index]->x(), p.x);
        EXPECT_EQ(page->buttons[p.index]->y(), p.y);
        // Game pictures are 300 wide and are scaled up to the thumbnail size of 384, a factor of
        // 1.28.
        EXPECT_EQ(page->buttons[p.index]->scaleX(), 384 / 300.0);
    }
    EXPECT_EQ(page->buttons[0]->gameId, 101);
    EXPECT_EQ(caption(*page->buttons[0]), "Game 1 by ada");
    EXPECT_EQ(caption(*page->buttons[2]), "Game 3 by null");
    EXPECT_EQ(caption(*page->buttons[3]), "null by ada");
    // The placeholder picture for a game without a screenshot, a loader of the screenshot otherwise.
    auto placeholder = std::dynamic_pointer_cast<platform::display::Bitmap>(page->buttons[0]->getChildAt(0));
    ASSERT_NE(placeholder, nullptr);
    ASSERT_NE(placeholder->bitmapData(), nullptr);
    EXPECT_EQ(placeholder->bitmapData()->width(), 300);
    auto loader = std::dynamic_pointer_cast<platform::net::Loader>(page->buttons[1]->getChildAt(0));
    ASSERT_NE(loader, nullptr);
    // The loader is a child from the start, but its content is set only when the picture has been
    // fetched and decoded, so the test has to wait for it.
    ASSERT_TRUE(stepUntil([&] { return loader->content() != nullptr; }));
    EXPECT_EQ(service->requestsFor(shot).size(), 1u);
    EXPECT_TRUE(page->deleteBtns.empty()) << "no delete icons on everybody's games";
}

TEST_F(PlayGamesPageTest, ListRequestOfEachPage)
{
    // Signing in comes first, because the token is part of each expected query.
    auto me = signedIn();
    struct Case {
        int page;
        bool mine;
        // game[page] carries the index of the page's first game, not the page number: page 2 with
        // nine games a page asks for 18. The mine flag goes in front of it and is left out
        // altogether when false.
        const char* query;
    } cases[] = {{0, false, "game[page]=0"}, {1, false, "game[page]=9"}, {2, true, "game[mine]=true&game[page]=18"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // Forgets the requests of earlier cases, so that exactly one list request can be demanded
        // for each page.
        service->clearRequests();
        auto page = openPage(c.page, c.mine);
        auto sent = service->requestsFor("/game/play_games");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "GET");
        EXPECT_EQ(sent[0].query, std::string(c.query) + "&auth_token=" + *world->user->authToken);
    }
    (void)me;
}

// A reply that is no list, or no reply at all, leaves only the background. Inside a list each
// element is judged by itself: of the four elements in the mixed case one has a usable record, so
// one game appears and three are skipped.
TEST_F(PlayGamesPageTest, BadListRepliesLeaveThePageEmpty)
{
    struct Case {
        const char* what;
        int status;
        const char* body;
        int count;
        const char* logged;
    } cases[] = {
        {"a record", 200, R"({"games": []})", 0, "are not a list"},
        {"a number", 200, "5", 0, "are not a list"},
        {"an empty body", 200, "", 0, "are not a list"},
        {"not json", 200, "not json", 0, "Could not parse JSON"},
        {"a failure", 500, R"({"error": "down"})", 0, "IO Error"},
        {"elements without a game", 200,
         R"([{"game": {"id": 7, "name": "Ok", "username": "u", "user_id": 1}}, {"gam": {}}, 3, {"game": "x"}])", 1,
         "has no game record, skipped"},
        {"an empty list", 200, "[]", 0, "got pages:[]"},
    };
    // An empty body is reported as not being a list, while text that does not parse gets the
    // parser's message. The last case is an ordinary reply without games and must not be reported
    // as an error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service->answer("/game/play_games", Forced{c.status, std::string(c.body)});
        // Opened before the page, since the messages are written while openPage handles the reply.
        testsupport::LogCapture log;
        auto page = openPage(0, false);
        EXPECT_EQ(page->get_count(), c.count);
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        EXPECT_EQ(page->numChildren(), 1 + c.count) << "the background and the games";
        root->removeChild(page);
    }
}

TEST_F(PlayGamesPageTest, DeleteFlow)
{
    auto me = signedIn();
    auto ids = addGames(3, me.id);
    auto page = openPage(0, true);
    ASSERT_EQ(page->get_count(), 3);
    ASSERT_EQ(page->deleteBtns.size(), 3u);
    EXPECT_EQ(page->deleteBtns[0]->alpha(), 0.7);
    // The icon's x is the game's x plus the thumbnail less 32, here 992, which keeps it at the
    // right edge. Its y is 4 pixels below the thumbnail, here 516.
    EXPECT_EQ(page->deleteBtns[1]->x(), 640 + 384 - 32);
    EXPECT_EQ(page->deleteBtns[1]->y(), 128 + 384 + 4);

    // The strip opens over the first game, then moves to the second.
    clickDeleteIcon(*page, 0);
    ASSERT_NE(page->confirmWin, nullptr);
    EXPECT_EQ(page->pendingDelete, ids[0]);
    EXPECT_EQ(page->confirmWin->x(), 128);
    // The strip covers the lowest 40 pixels of the thumbnail: 128 + 384 - 40 = 472.
    EXPECT_EQ(page->confirmWin->y(), 128 + 384 - 40);
    EXPECT_EQ(page->confirmWin->alpha(), 0);
    // The fade-in is over after this step and ends at 0.8, not at full opacity.
    app->step(1100);
    EXPECT_NEAR(page->confirmWin->alpha(), 0.8, 1e-9);
    clickDeleteIcon(*page, 1);
    EXPECT_EQ(page->pendingDelete, ids[1]);
    EXPECT_EQ(page->confirmWin->x(), 640);
    int strips = 0;
    // Each comparison adds 0 or 1, so the sum counts how often the strip is among the children.
    // Moving it must not leave a second copy behind.
    for (int i = 0; i < page->numChildren(); ++i) strips += page->getChildAt(i) == page->confirmWin;
    EXPECT_EQ(strips, 1);

    // Cancel: the strip goes at once and nothing is sent.
    app->step(1100);
    clickStrip(*page, "Cancel");
    EXPECT_EQ(page->confirmWin, nullptr);
    // -1 stands for no game waiting for confirmation.
    EXPECT_EQ(page->pendingDelete, -1);
    // Gives a request sent by mistake the time to reach the service. Without it the check below
    // could pass too early.
    settle();
    EXPECT_TRUE(service->requestsFor("/game/delete").empty());

    // Delete the first game: it goes, the others slide one place left over a second.
    clickDeleteIcon(*page, 0);
    app->step(1100);
    clickStrip(*page, "Delete");
    // The game leaves the page at the click, before the service has answered. A failure therefore
    // has to put it back, which the next test checks.
    EXPECT_EQ(page->buttons[0]->parent(), nullptr);
    EXPECT_EQ(page->deleteBtns[0]->parent(), nullptr);
    EXPECT_EQ(page->get_count(), 3) << "deleted games keep counting";
    // Half way through the slide the second game is between its old place at 640 and its new one
    // at 128. The next step brings the total to 1100 ms, past the end of the slide.
    app->step(500);
    EXPECT_LT(page->buttons[1]->x(), 640);
    EXPECT_GT(page->buttons[1]->x(), 128);
    app->step(600);
    EXPECT_EQ(shownX(*page), (std::vector<double>{128, 640}));
    // The delete icon slides along with its game: the third game's icon goes from 1504 to 992, the
    // place the second one had.
    EXPECT_EQ(page->deleteBtns[2]->x(), 640 + 384 - 32);
    settle();
    auto sent = service->requestsFor("/game/delete");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "game[id]=" + std::to_string(ids[0]) + "&auth_token=" + *world->user->authToken);
    EXPECT_EQ(page->delClient, nullptr) << "answered";
    EXPECT_TRUE(service->game(ids[0]).is_null());
}

TEST_F(PlayGamesPageTest, FailedDeleteBringsTheGameBack)
{
    auto me = signedIn();
    auto ids = addGames(3, me.id);
    auto page = openPage(0, true);
    // The service refuses deletes until the end of this test, so the second attempt below cannot
    // remove the game either.
    service->answer("/game/delete", Forced{500, std::string(R"({"error": "no"})")});
    testsupport::LogCapture log;
    clickDeleteIcon(*page, 0);
    clickStrip(*page, "Delete");
    // Gone at first, as in a delete that succeeds, because the page does not wait for the answer.
    EXPECT_EQ(page->buttons[0]->parent(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return page->buttons[0]->parent() == page.get(); })) << "the game comes back";
    app->step(1100);
    EXPECT_EQ(page->deleteBtns[0]->parent(), page.get());
    // The game returns to its old slot rather than to the end of the row, and the others move
    // right again to make room.
    EXPECT_EQ(shownX(*page), (std::vector<double>{128, 640, 1152}));
    EXPECT_EQ(page->deleteBtns[1]->x(), 640 + 384 - 32);
    EXPECT_TRUE(log.contains("was not deleted"));
    EXPECT_FALSE(log.contains("game deletion OK"));
    EXPECT_EQ(page->delClient, nullptr);

    // A refusal that comes before the slide has moved anything still ends with every game in its slot.
    clickDeleteIcon(*page, 0);
    // Called directly in place of the click on Delete. It works on the game that clickDeleteIcon
    // has just made pending and does not need an event object.
    page->deleteConfirmed(nullptr);
    ASSERT_NE(page->delClient, nullptr);
    server::RESTClientEvent refused(server::RESTClientEvent::FAILURE, Json::object());
    // The failure is delivered in the same frame in which the slide began, so the way back starts
    // while each game is still at its old x.
    page->delClient->dispatchEvent(refused);
    app->step(1100);
    EXPECT_EQ(shownX(*page), (std::vector<double>{128, 640, 1152}));
    // The real request was sent too. This lets it run out before the test ends.
    settle();
}

TEST_F(PlayGamesPageTest, TwoDeletesInARowAndRepliesInEitherOrder)
{
    auto me = signedIn();
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "replies in reverse order" : "replies in order");
        auto ids = addGames(4, me.id);
        auto page = openPage(0, true);
        // The second round also lists games left over from the first. Four new games go at the
        // end, so their first index is the size less 4: 0 in the first round and 2 in the second,
        // where two older games remain.
        const size_t first = page->buttons.size() - 4;
        // Both answers are held back, so the two requests are open at the same time and the test
        // decides which one ends first.
        service->hold("/game/delete");
        // The second delete comes while the first slide still runs.
        clickDeleteIcon(*page, first + 1);
        page->deleteConfirmed(nullptr);
        // Kept aside because the second delete puts its own client into delClient. Without this
        // copy the test could no longer reach the first request.
        auto firstClient = page->delClient;
        // The first slide takes about a second, so the second delete meets games that are still
        // between two slots.
        app->step(300);
        clickDeleteIcon(*page, first + 2);
        page->deleteConfirmed(nullptr);
        auto secondClient = page->delClient;
        ASSERT_NE(firstClient, secondClient);
        ASSERT_TRUE(stepUntil([&] { return service->heldCount("/game/delete") == 2; }));
        // Long enough for the second slide to end. The remaining games must then stand without
        // gaps at 128, 640 and so on, although their first slide was cut short.
        app->step(1200);
        auto xs = shownX(*page);
        ASSERT_EQ(xs.size(), page->buttons.size() - 2);
        for (size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(xs[i], 128 + 512.0 * i) << "slot " << i;
        testsupport::LogCapture log;
        if (reverse) {
            // The later request answers first: each answer ends its own request.
            server::RESTClientEvent done(server::RESTClientEvent::SUCCESS, Json::object());
            secondClient->dispatchEvent(done);
            // delClient held the later request, so that request's answer clears it. The older
            // request stays open and must still be handled through its own client.
            EXPECT_EQ(page->delClient, nullptr);
            firstClient->dispatchEvent(done);
        }
        // In the reverse round both clients have already been answered by hand. The held replies
        // now come in on top, and the count of two below shows that they are not handled a second
        // time.
        service->release("/game/delete");
        settle();
        EXPECT_EQ(log.count("game deletion OK"), 2u);
        EXPECT_EQ(page->delClient, nullptr);
        // The listeners have to be removed after the answer. One left behind would let a further
        // event run the page's handler again.
        EXPECT_FALSE(firstClient->hasEventListener(server::RESTClientEvent::SUCCESS));
        EXPECT_FALSE(secondClient->hasEventListener(server::RESTClientEvent::SUCCESS));
        // Checked only in this round, where the success came from the service itself and not from
        // an event made by the test.
        if (!reverse) {
            EXPECT_TRUE(service->game(ids[1]).is_null());
            EXPECT_TRUE(service->game(ids[2]).is_null());
        }
        root->removeChild(page);
    }
}

TEST_F(PlayGamesPageTest, DeleteIconFetchedOncePerRun)
{
    auto me = signedIn();
    addGames(3, me.id);
    service->hold("/assets/icons/toolbar/delete.png");
    auto a = openPage(0, true);
    // The second page opens while the first one's icon request is still held, so its buttons have
    // to join that request instead of sending their own.
    auto b = openPage(0, true);
    ASSERT_EQ(a->deleteBtns.size(), 3u);
    EXPECT_EQ(a->deleteBtns[0]->numChildren(), 0) << "nothing to show while the icon loads";
    service->release("/assets/icons/toolbar/delete.png");
    settle();
    for (const auto& page : {a, b}) {
        for (const auto& del : page->deleteBtns) {
            ASSERT_EQ(del->numChildren(), 1);
            auto icon = std::dynamic_pointer_cast<platform::display::Bitmap>(del->getChildAt(0));
            ASSERT_NE(icon, nullptr);
            // The same bitmap object is shared by the buttons of both pages, so the picture is
            // decoded once and kept in the class.
            EXPECT_EQ(icon->bitmapData(), DeleteGameButton::iconData);
        }
    }
    ASSERT_NE(DeleteGameButton::iconData, nullptr);
    EXPECT_EQ(DeleteGameButton::iconData->width(), 24);
    // Created after the picture has arrived, so the button takes iconData directly and has its
    // child without a further frame.
    auto later = DeleteGameButton::create(5);
    EXPECT_EQ(later->numChildren(), 1) << "shown at once";
    settle();
    // One request has served seven buttons: three on each page and the later one.
    EXPECT_EQ(service->requestsFor("/assets/icons/toolbar/delete.png").size(), 1u);
}

TEST_F(PlayGamesPageTest, ButtonsSendTheirEventsWithTheGameId)
{
    testsupport::LogCapture log;
    auto game = GameButton::create(42);
    std::vector<int> loads;
    game->addEventListener(ui::playgames::LoadGameEvent::LOAD_GAME, [&](platform::events::Event& e) {
        // The cast is sound because the listener is registered for this event type only.
        loads.push_back(static_cast<ui::playgames::LoadGameEvent&>(e).gameId);
        // The clone must still be a LoadGameEvent with the same id. If it fell back to the base
        // class, the cast would give null and the id would be lost wherever the event is passed
        // on.
        auto copy = std::dynamic_pointer_cast<ui::playgames::LoadGameEvent>(e.clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->gameId, 42);
    });
    platform::events::MouseEvent click(platform::events::MouseEvent::CLICK);
    game->dispatchEvent(click);
    EXPECT_EQ(loads, (std::vector<int>{42}));
    EXPECT_TRUE(log.hasMessage("Select game:42"));
    EXPECT_TRUE(game->buttonMode());

    // The delete button sends its own event type, so a click on it cannot be taken for a request
    // to load the game. The click event made above is used again here.
    auto del = DeleteGameButton::create(7);
    int deleted = 0;
    del->addEventListener(ui::playgames::DeleteGameEvent::DELETE_GAME, [&](platform::events::Event& e) {
        deleted = static_cast<ui::playgames::DeleteGameEvent&>(e).gameId;
        auto copy = std::dynamic_pointer_cast<ui::playgames::DeleteGameEvent>(e.clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->gameId, 7);
        EXPECT_EQ(copy->type(), "deleteGame");
    });
    del->dispatchEvent(click);
    EXPECT_EQ(deleted, 7);
    EXPECT_TRUE(log.hasMessage("Delete game:7"));
    // Creating the delete button may have started a fetch of its icon, which should end within
    // this test.
    settle();
}

TEST_F(PlayGamesPageTest, LateRepliesReachNoPageThatIsGone)
{
    auto me = signedIn();
    addGames(2, me.id, true);
    service->hold("/game/play_games");
    {
        // The page is never added to the stage, so this local pointer is all the test holds of it.
        // Leaving the block releases it while its list request is still waiting at the service.
        auto page = PlayGamesPage::create(0, true);
        ASSERT_TRUE(stepUntil([&] { return service->heldCount("/game/play_games") == 1; }));
    }
    // Capture starts only after the page is gone, so a logged list could come only from the late
    // reply.
    testsupport::LogCapture log;
    service->release("/game/play_games");
    settle();
    EXPECT_FALSE(log.contains("got pages:"));
}

TEST_F(PlayGamesPageTest, ScreenshotThatIsNoPicture)
{
    auto author = service->addUser("ada", "ada@example.org", "pw");
    Json g = Json::object();
    g["name"] = "Broken";
    g["user_id"] = author.id;
    g["has_screenshot"] = true;
    const int id = service->addGame(g);
    // The service delivers the file without an error, but its bytes are HTML. The failure
    // therefore lies in decoding the picture, not in the request.
    service->serveFile(model::User::assetPath(author.id, id) + "screenshot.png", "<html>not a picture</html>");
    testsupport::LogCapture log;
    auto page = openPage(0, false);
    ASSERT_EQ(page->get_count(), 1);
    ASSERT_TRUE(stepUntil([&] { return log.contains("did not load"); }));
    EXPECT_EQ(caption(*page->buttons[0]), "Broken by ada") << "the caption stays";
    auto loader = std::dynamic_pointer_cast<platform::net::Loader>(page->buttons[0]->getChildAt(0));
    ASSERT_NE(loader, nullptr);
    // The loader stays in its place as child 0 with nothing to show. A picture that does not load
    // must not remove the game or its caption.
    EXPECT_EQ(loader->content(), nullptr);
}
