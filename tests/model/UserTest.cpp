// The signed-in user: asset-host layout, the teams request on every kind of reply, and the settings that are
// never kept.

#include "model/User.h"

#include "support/LogCapture.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

#include <gtest/gtest.h>

using model::User;
using platform::runtime::Json;
using servicetest::Forced;

namespace {

TEST(UserAssets, ShardKeysAndFolders)
{
    // The key is the first two characters of the id's text, with a 1 put in front of a single
    // character: 7 gives 17, 12345 gives 12, and -5 already has two. Different ids can share a
    // key, as 7, 17 and 170 do.
    const std::pair<int, const char*> keys[] = {
        {0, "10"},  {7, "17"},     {17, "17"},    {170, "17"}, {179, "17"},  {10, "10"},        {109, "10"},
        {42, "42"}, {12345, "12"}, {98765, "98"}, {-5, "-5"},  {-123, "-1"}, {2147483647, "21"}};
    for (const auto& [id, key] : keys) {
        SCOPED_TRACE(id);
        EXPECT_EQ(User::assetKey(id), key);
    }
    // The key only picks the outer folder; the full id in user_7 keeps users with the same key
    // apart.
    EXPECT_EQ(User::assetPath(7, 42), "/assets/users/17/user_7/game_42/");
    EXPECT_EQ(User::assetPath(12345, 1322604), "/assets/users/12/user_12345/game_1322604/");
}

TEST(UserSettings, NothingIsKeptAndTheValueNeverLogged)
{
    testsupport::LogCapture logs;
    EXPECT_FALSE(User::writeSetting("pass", "Hunter-2-secret"));
    EXPECT_EQ(User::readSetting("pass"), std::nullopt);
    EXPECT_TRUE(logs.contains("write setting:pass"));
    EXPECT_TRUE(logs.contains("read setting:pass"));
    EXPECT_FALSE(logs.contains("Hunter-2-secret"));
    User user;
    EXPECT_FALSE(user.authToken.has_value());
}

class UserTeamsTest : public servicetest::ServiceTest {
protected:
    void SetUp() override
    {
        // The base fixture has to come first, since the token is then stored in its world. The id
        // is static and the token belongs to the world's user; loadTeams needs both, one for its
        // log line and one for the query.
        ServiceTest::SetUp();
        ann = stand.addUser("ann", "ann@example.com", "pw");
        stand.addTeam(ann.id, Json::parse(R"({"id":3,"name":"Crew"})"));
        stand.addTeam(ann.id, Json::parse(R"({"id":4,"name":"Band"})"));
        loadConfig(stand.baseURL());
        world->user->authToken = ann.token;
        User::id = ann.id;
    }
    servicetest::ServiceStandIn stand;
    servicetest::ServiceStandIn::Account ann;
};

TEST_F(UserTeamsTest, TeamsOnEveryKindOfReply)
{
    struct Case {
        const char* name;
        std::optional<Forced> forced; // none: the stand-in's own answer
        const char* teams;
    };
    const Case cases[] = {
        {"success", std::nullopt, R"([{"id":3,"name":"Crew"},{"id":4,"name":"Band"}])"},
        {"failure", Forced{500, std::nullopt}, "[]"},
        {"refused", Forced{403, std::nullopt}, "[]"},
        {"null", Forced{200, "null"}, "[]"},
        {"not a record", Forced{200, "[1,2]"}, "[]"},
        {"teams not a list", Forced{200, R"({"teams":{"id":3}})"}, "[]"},
        {"no teams key", Forced{200, R"({"other":1})"}, "[]"},
        {"not json", Forced{200, "teams!"}, "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A forced answer stays in place until cleared, and the success case sets none of its own.
        stand.clearForced();
        if (c.forced) stand.answer("/dev_teams/mine", *c.forced);
        // A leftover team makes "[]" meaningful: it shows that a bad reply empties the list and
        // does not just leave it alone.
        User::teams = Json::parse(R"([{"id":99}])");
        int calls = 0;
        testsupport::LogCapture logs;
        User::loadTeams([&] { ++calls; });
        ASSERT_TRUE(stepUntil([&] { return calls > 0; }));
        // One more step gives a wrongly repeated callback the chance to show up in the count.
        app->step(16);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(Json::stringify(User::teams), c.teams);
        EXPECT_TRUE(logs.contains("load dev teams for user:" + std::to_string(ann.id)));
        EXPECT_TRUE(logs.contains(std::string("dev teams loaded:") + c.teams));
        // The token travels in the query, as checked below, but must stay out of the log.
        EXPECT_FALSE(logs.contains(ann.token));
    }
    auto sent = stand.requestsFor("/dev_teams/mine");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().method, "GET");
    EXPECT_EQ(sent.back().query, "auth_token=" + ann.token);
}

TEST_F(UserTeamsTest, TwoRequestsBeforeTheFirstReplyBothCallTheSecondCallback)
{
    // Holding the replies keeps both requests open at once, so the second callback is in place
    // before the first reply arrives.
    stand.hold("/dev_teams/mine");
    int first = 0, second = 0;
    User::loadTeams([&] { ++first; });
    User::loadTeams([&] { ++second; });
    ASSERT_TRUE(stepUntil([&] { return stand.heldCount("/dev_teams/mine") == 2; }));
    stand.release("/dev_teams/mine");
    // The second call replaces the first one's callback, so both replies reach the second: it
    // counts 2 and the first stays at 0.
    ASSERT_TRUE(stepUntil([&] { return second == 2; }));
    EXPECT_EQ(first, 0);
    // Each reply replaces the list; appending would leave 4 teams.
    EXPECT_EQ(User::teams.size(), 2u);
}

} // namespace
