// The client against the stand-in: how each kind of answer becomes one event, sign-in and registration,
// overlapping and abandoned requests, packaged replies of an exported game, and what reaches the log.

#include "server/RESTClient.h"

#include "platform/runtime/Md5.h"
#include "server/PostData.h"
#include "server/RESTClientEvent.h"
#include "support/LogCapture.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::events::Event;
using platform::events::Listener;
using platform::runtime::Json;
using server::PostData;
using server::RESTClient;
using server::RESTClientEvent;
using servicetest::Forced;
using servicetest::ServiceStandIn;

namespace {

// What a client told its listeners, in order.
struct Results {
    // Both lists grow by one entry per event, so types[i] and responses[i] belong together, and
    // the size of either one is the number of events so far.
    std::vector<std::string> types;
    std::vector<Json::Value> responses;

    // The listener keeps a plain pointer to this object, so a Results has to stay in place for as
    // long as the client can still deliver. A copy is a snapshot that receives nothing more.
    // Progress events are not recorded.
    void attach(const std::shared_ptr<RESTClient>& client)
    {
        auto record = Listener::function([this](Event& e) {
            types.push_back(e.type());
            // The unchecked cast relies on the listener being registered just for the two result
            // types, whose events carry a response.
            responses.push_back(static_cast<RESTClientEvent&>(e).response);
        });
        client->addEventListener(RESTClientEvent::SUCCESS, record);
        client->addEventListener(RESTClientEvent::FAILURE, record);
    }
    // Gives the newest response as JSON text. The "(none)" covers the empty list, where back()
    // would be undefined, and makes a failed comparison readable.
    std::string last() const { return responses.empty() ? "(none)" : Json::stringify(responses.back()); }
};

// Finds a port on which nobody listens: bind to port 0 lets the system choose a free one,
// getsockname reads the choice back, and closing the socket leaves the number without a listener.
int closedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing the structure also sets sin_port to 0, which is the request for a free port.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    // getsockname stores the port in network byte order, and the caller needs the host value to
    // write into a URL.
    return ntohs(addr.sin_port);
}

class RESTClientTest : public servicetest::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        ann = stand.addUser("ann", "ann@example.com", "pa55-Secret!");
        // The version 3 given here is the "3" that later tests expect from a version request, and
        // the name "Marrowdune" is what they look for in a fetched game.
        stand.addGame(Json::parse(R"({"id":42,"name":"Marrowdune","user_id":1001,"version":3})"));
        loadConfig(stand.baseURL());
    }
    // Sends one request and steps until its event; then a few more frames, so that a second event would show.
    Results run(const std::string& controller, int id, const std::string& action, Json::Value params = nullptr,
                server::PostDataPtr post = nullptr)
    {
        auto client = RESTClient::create(controller, id);
        Results results;
        // Listening has to start before invoke, because some answers arrive inside invoke itself,
        // as with a missing service address or a packaged reply.
        results.attach(client);
        // The nullopt is the explicit URL: without one, the client builds the address from
        // controller, id and action.
        client->invoke(action, std::move(params), std::nullopt, post);
        // This is an EXPECT because the fatal ASSERT macros return without a value and so do not
        // compile in a function that returns Results. After a timeout the caller sees an empty
        // list of types.
        EXPECT_TRUE(stepUntil([&] { return !results.types.empty(); }));
        for (int i = 0; i < 3; ++i) app->step(16);
        return results;
    }

    ServiceStandIn stand;
    ServiceStandIn::Account ann;
};

TEST_F(RESTClientTest, EachAnswerBecomesOneEventWithTheRightRecord)
{
    struct Case {
        const char* name;
        std::optional<Forced> forced; // none: drop the connection
        const char* type;
        // Compared as text with the stringified response, so the order of the fields counts as
        // well as their values.
        const char* response;
    };
    // A 200 with an empty or absent body counts as an empty record, while a 200 with unreadable
    // text is a failure. Error statuses put the parsed body under "json": the 422 case yields its
    // errors record there, and a body that is missing or not JSON yields null. The 403 case
    // differs, with its own message and no "json" field at all.
    const Case cases[] = {
        {"record", Forced{200, R"({"a":1,"b":[2]})"}, "RESTClientSuccess", R"({"a":1,"b":[2]})"},
        {"array", Forced{200, "[1,2]"}, "RESTClientSuccess", "[1,2]"},
        {"bare number", Forced{200, "7"}, "RESTClientSuccess", "7"},
        {"text", Forced{200, R"("hi")"}, "RESTClientSuccess", R"("hi")"},
        {"empty body", Forced{200, ""}, "RESTClientSuccess", "{}"},
        {"no body", Forced{200, std::nullopt}, "RESTClientSuccess", "{}"},
        {"not json", Forced{200, "not json"}, "RESTClientFailure", R"({"msg":"Bad JSON from REST service"})"},
        {"422 with errors", Forced{422, R"({"errors":{"email":["has already been taken"]}})"}, "RESTClientFailure",
         R"({"msg":"IO Error","json":{"errors":{"email":["has already been taken"]}}})"},
        {"500 with a body", Forced{500, R"({"error":"boom"})"}, "RESTClientFailure",
         R"({"msg":"IO Error","json":{"error":"boom"}})"},
        {"500 without a body", Forced{500, std::nullopt}, "RESTClientFailure", R"({"msg":"IO Error","json":null})"},
        {"500 with a body that is not json", Forced{500, "oops"}, "RESTClientFailure",
         R"({"msg":"IO Error","json":null})"},
        {"403", Forced{403, R"({"errors":{}})"}, "RESTClientFailure", R"({"msg":"Security Error"})"},
        {"dropped connection", std::nullopt, "RESTClientFailure", R"({"msg":"IO Error","json":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, so the answer forced by the case before has to go first.
        stand.clearForced();
        if (c.forced)
            stand.answer("/game/fetch/42", *c.forced);
        else
            stand.drop("/game/fetch/42");
        Results results = run("game", 42, "fetch");
        // Comparing the whole list checks the type and also that exactly one event came. A
        // mismatch ends the test here, before the response is looked at.
        ASSERT_EQ(results.types, std::vector<std::string>{c.type});
        EXPECT_EQ(results.last(), c.response);
    }
}

TEST_F(RESTClientTest, RefusedConnectionIsAnIoError)
{
    // Replaces the address that SetUp configured. No HTTP status can come from this port, so the
    // outcome must match that of a dropped connection: an IO Error with a null "json".
    loadConfig("http://127.0.0.1:" + std::to_string(closedPort()));
    Results results = run("game", 42, "fetch");
    ASSERT_EQ(results.types, std::vector<std::string>{RESTClientEvent::FAILURE});
    EXPECT_EQ(results.last(), R"({"msg":"IO Error","json":null})");
}

TEST_F(RESTClientTest, NoServiceConfiguredFailsAtOnce)
{
    package.file(app::Config::FILE, "<config><assetURL>x</assetURL></config>");
    package.install();
    // This configuration has an asset address and no service address. The URL therefore starts at
    // its first slash, which is why the log line below reads /game/fetch/42 with no host.
    app::Config::create()->load();
    testsupport::LogCapture logs;
    auto client = RESTClient::create("game", 42);
    Results results;
    results.attach(client);
    client->invoke("fetch");
    // No frame has been stepped since invoke, so the failure must have been delivered before
    // invoke returned.
    ASSERT_EQ(results.types, std::vector<std::string>{RESTClientEvent::FAILURE});
    EXPECT_EQ(results.last(), R"({"msg":"IO Error","json":null})");
    EXPECT_TRUE(logs.contains("IO Error for (/game/fetch/42)"));
    EXPECT_EQ(stand.requestCount(), 0u);
}

TEST_F(RESTClientTest, SignInThenTheNewTokenGoesWithTheNextRequest)
{
    testsupport::LogCapture logs;
    // Signed out, the client still sends the parameter, with the literal text null as its value.
    world->user->authToken.reset();
    platform::net::URLVariables vars;
    vars.set("user[email]", "ann@example.com");
    vars.set("user[password]", "pa55-Secret!");
    Results signIn = run("users", 0, "sign_in.json", nullptr, PostData::fromUrlVars(vars));
    ASSERT_EQ(signIn.types, std::vector<std::string>{RESTClientEvent::SUCCESS});
    EXPECT_EQ(stand.requests().back().query, "auth_token=null");
    std::string token = signIn.responses[0]["user"]["authentication_token"];
    // ann.token was handed out by addUser, so a different value shows that signing in issues a new
    // token.
    EXPECT_NE(token, ann.token);
    EXPECT_EQ(signIn.responses[0]["user"]["id"], ann.id);

    // The client reads the token from the world's user when it builds a URL, so storing it here is
    // enough for the next request to carry it.
    world->user->authToken = token;
    Results id = run("users", 0, "get_id");
    EXPECT_EQ(stand.requests().back().query, "auth_token=" + token);
    EXPECT_EQ(id.last(), std::to_string(ann.id));

    // A wrong password is refused with the service's own record.
    vars.set("user[password]", "wrong");
    // The user still holds a good token at this point, so the refusal can only come from the
    // password.
    Results refused = run("users", 0, "sign_in.json", nullptr, PostData::fromUrlVars(vars));
    ASSERT_EQ(refused.types, std::vector<std::string>{RESTClientEvent::FAILURE});
    EXPECT_EQ(refused.last(), R"({"msg":"IO Error","json":{"error":"Invalid email or password."}})");

    // The capture covers all three exchanges, in which the secrets travel by different ways: the
    // tokens in the query, the password in the form body and the new token in a reply. A line that
    // holds any of them is printed with the failure.
    for (const auto& line : logs.lines()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(ann.token), std::string::npos) << line;
        EXPECT_EQ(line.find("pa55-Secret!"), std::string::npos) << line;
    }
}

TEST_F(RESTClientTest, RegistrationSucceedsOnceAndRefusesATakenEmail)
{
    testsupport::LogCapture logs;
    world->user->authToken.reset();
    platform::net::URLVariables vars;
    vars.set("user[username]", "cy");
    vars.set("user[email]", "cy@example.com");
    vars.set("user[password]", "Zq-8-secret");
    vars.set("user[password_confirm]", "Zq-8-secret");
    // The empty action adds nothing to the path, so the form goes to /users.json itself.
    Results first = run("users.json", 0, "", nullptr, PostData::fromUrlVars(vars));
    ASSERT_EQ(first.types, std::vector<std::string>{RESTClientEvent::SUCCESS});
    std::string token = first.responses[0]["user"]["authentication_token"];
    EXPECT_EQ(stand.userIdOfToken(token), int(first.responses[0]["user"]["id"]));

    // The identical form now meets the email stored by the first registration. The service's
    // errors record has to reach the listener unchanged under "json".
    Results again = run("users.json", 0, "", nullptr, PostData::fromUrlVars(vars));
    ASSERT_EQ(again.types, std::vector<std::string>{RESTClientEvent::FAILURE});
    EXPECT_EQ(again.last(), R"({"msg":"IO Error","json":{"errors":{"email":["has already been taken"]}}})");
    for (const auto& line : logs.lines()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find("Zq-8-secret"), std::string::npos) << line;
    }
}

TEST_F(RESTClientTest, GetIdAnswersZeroForAnUnknownToken)
{
    struct Case {
        std::optional<std::string> token;
        int expected;
    };
    // An unknown token and no token both give the plain number 0 and not a failure record, so a
    // caller has to test the value and cannot rely on the event type.
    const Case cases[] = {{ann.token, ann.id}, {std::string("not-a-token"), 0}, {std::nullopt, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token.value_or("(signed out)"));
        world->user->authToken = c.token;
        Results results = run("users", 0, "get_id");
        EXPECT_EQ(results.last(), std::to_string(c.expected));
    }
}

TEST_F(RESTClientTest, AWriteWithoutAKnownTokenIsRefused)
{
    world->user->authToken = "not-a-token";
    // Unlike get_id, a delete does not tolerate an unknown token. The record is the one that a 403
    // produces in the table of answers above.
    Results results = run("game", 42, "delete");
    EXPECT_EQ(results.last(), R"({"msg":"Security Error"})");
}

TEST_F(RESTClientTest, AClientDroppedWhileItsReplyIsHeldStillDelivers)
{
    // A held request is received and counted but not answered until release, which puts the moment
    // of the reply in the test's hands.
    stand.hold("/game/fetch/42");
    // Declared outside the block because the listener writes here after the client variable has
    // gone.
    Results results;
    {
        auto client = RESTClient::create("game", 42);
        results.attach(client);
        client->invoke("fetch");
    }
    ASSERT_TRUE(stepUntil([&] { return stand.heldCount("/game/fetch/42") == 1; }));
    for (int i = 0; i < 3; ++i) app->step(16);
    // Without this check, an event sent too early would be mistaken for the released reply.
    EXPECT_TRUE(results.types.empty());
    stand.release("/game/fetch/42");
    // The test has no reference to the client any more, so this event arrives only if the pending
    // request keeps the client alive.
    ASSERT_TRUE(stepUntil([&] { return !results.types.empty(); }));
    EXPECT_EQ(results.types, std::vector<std::string>{RESTClientEvent::SUCCESS});
    EXPECT_EQ(results.responses[0]["game"]["name"], "Marrowdune");
}

TEST_F(RESTClientTest, AfterCleanupALateReplyReachesNobody)
{
    stand.hold("/game/fetch/42");
    auto client = RESTClient::create("game", 42);
    // A weak pointer observes without owning, so expired() tells whether anything else still holds
    // the client.
    std::weak_ptr<RESTClient> weak = client;
    Results results;
    results.attach(client);
    client->invoke("fetch");
    ASSERT_TRUE(stepUntil([&] { return stand.heldCount("/game/fetch/42") == 1; }));
    client->cleanup();
    // Cleanup gives up the loader and the parameters at once and does not wait for the reply that
    // is still outstanding.
    EXPECT_EQ(client->loader, nullptr);
    EXPECT_TRUE(client->params.is_null());
    client.reset();
    EXPECT_TRUE(weak.expired()) << "a cleaned-up client holds nothing alive";
    stand.release("/game/fetch/42");
    // Waiting until no transfer is active makes sure the late reply is over and done with.
    // Checking sooner could find no events merely because nothing had arrived yet.
    ASSERT_TRUE(stepUntil([] { return platform::net::HttpWorker::instance().activeTransfers() == 0; }));
    for (int i = 0; i < 3; ++i) app->step(16);
    EXPECT_TRUE(results.types.empty());
}

TEST_F(RESTClientTest, InvokeAfterCleanupSendsNothing)
{
    testsupport::LogCapture logs;
    auto client = RESTClient::create("game", 42);
    client->cleanup();
    // Cleaning up twice must be harmless.
    client->cleanup();
    // The return value stays true although nothing is sent, so it does not tell a caller that a
    // request went out. The log line is the trace that remains.
    EXPECT_TRUE(client->invoke("fetch"));
    for (int i = 0; i < 3; ++i) app->step(16);
    EXPECT_EQ(stand.requestCount(), 0u);
    EXPECT_TRUE(logs.contains("was cleaned up; nothing sent to"));
}

TEST_F(RESTClientTest, OverlappingRequestsEachDeliverTheirOwnReply)
{
    // A decoy: an answer of 9 below would show that the version of the wrong game was read.
    stand.addGame(Json::parse(R"({"id":43,"name":"Second","user_id":1001,"version":9})"));
    stand.hold("/game/fetch/42");
    auto client = RESTClient::create("game", 42);
    Results results;
    results.attach(client);
    client->invoke("fetch");
    ASSERT_TRUE(stepUntil([&] { return stand.heldCount("/game/fetch/42") == 1; }));
    // The same client sends a second request while its first is held. Only the fetch path is held,
    // so the later request finishes first.
    client->invoke("version");
    ASSERT_TRUE(stepUntil([&] { return results.types.size() == 1; }));
    EXPECT_EQ(results.last(), "3");
    stand.release("/game/fetch/42");
    ASSERT_TRUE(stepUntil([&] { return results.types.size() == 2; }));
    // Replies are recorded in order of arrival, so the fetch that was sent first sits at index 1.
    EXPECT_EQ(results.responses[1]["game"]["name"], "Marrowdune");
}

TEST_F(RESTClientTest, ReplyTextsOfUsersAndRtcNeverReachTheLog)
{
    // Every path that can write a reply out: verbose success, a body that is not JSON, an error body.
    struct Case {
        const char* controller;
        const char* action;
        Forced forced;
        const char* marker;
        // The three game rows expect their marker in the log. They prove that each path really
        // writes replies out, so the false rows cannot pass just because nothing was logged.
        bool logged;
    };
    const Case cases[] = {
        {"game", "fetch", Forced{200, R"({"t":"MARK-1"})"}, "MARK-1", true},
        {"game", "fetch", Forced{200, "MARK-2 not json"}, "MARK-2", true},
        {"game", "fetch", Forced{500, R"({"t":"MARK-3"})"}, "MARK-3", true},
        {"users", "get_id", Forced{200, R"({"t":"MARK-4"})"}, "MARK-4", false},
        {"users", "get_id", Forced{200, "MARK-5 not json"}, "MARK-5", false},
        {"users", "get_id", Forced{500, R"({"t":"MARK-6"})"}, "MARK-6", false},
        {"users", "get_id", Forced{500, "MARK-7 not json"}, "MARK-7", false},
        {"users.json", "", Forced{200, R"({"user":{"authentication_token":"MARK-8"}})"}, "MARK-8", false},
        {"users.json", "", Forced{422, "MARK-9 not json"}, "MARK-9", false},
        {"rtc", "combined", Forced{200, R"({"credential":"MARK-10"})"}, "MARK-10", false},
        {"rtc", "combined", Forced{200, "MARK-11 not json"}, "MARK-11", false},
        {"rtc", "combined", Forced{500, R"({"credential":"MARK-12"})"}, "MARK-12", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        stand.clearForced();
        // This has to equal the path the client will request, since the forced answer is found by
        // it. With id 0 no number follows: "rtc" and "combined" give /rtc/combined, and
        // "users.json" with no action gives /users.json.
        std::string path = std::string("/") + c.controller + (*c.action ? std::string("/") + c.action : "");
        stand.answer(path, c.forced);
        // A new capture per case keeps the lines of earlier cases out of the check.
        testsupport::LogCapture logs;
        bool form = std::string(c.controller) == "users.json";
        run(c.controller, 0, c.action, nullptr, form ? PostData::fromUrlVars(platform::net::URLVariables()) : nullptr);
        EXPECT_EQ(logs.contains(c.marker), c.logged);
    }
}

TEST_F(RESTClientTest, QuietClientsKeepTheirReplyTextOutOfTheLog)
{
    stand.answer("/game/fetch/42", Forced{200, R"({"t":"QUIET-1"})"});
    testsupport::LogCapture logs;
    auto client = RESTClient::create("game", 42);
    // A game reply would be logged by default, as the MARK-1 row shows. The flag silences the log,
    // while the listener still gets the full response.
    client->verbose = false;
    Results results;
    results.attach(client);
    client->invoke("fetch");
    ASSERT_TRUE(stepUntil([&] { return !results.types.empty(); }));
    EXPECT_FALSE(logs.contains("QUIET-1"));
    EXPECT_EQ(results.last(), R"({"t":"QUIET-1"})");
}

TEST_F(RESTClientTest, LogLinesNameUrlsWithoutTheirQuery)
{
    testsupport::LogCapture logs;
    // Set explicitly, so that the request does carry a token which the log could have shown.
    world->user->authToken = ann.token;
    stand.answer("/game/fetch/42", Forced{500, std::nullopt});
    // Parameters travel in the query, so both the secret and the token stand behind the question
    // mark.
    run("game", 42, "fetch", Json::parse(R"({"secret":"S3CR3T"})"));
    EXPECT_TRUE(logs.contains("[RESTClient.invoke] " + stand.baseURL() + "/game/fetch/42"));
    // The closing bracket directly after /game/fetch/42 shows that the line was cut before the
    // query.
    EXPECT_TRUE(logs.contains("IO Error for (" + stand.baseURL() + "/game/fetch/42): "));
    EXPECT_TRUE(logs.contains("got HTTP status for(" + stand.baseURL() + "/game/fetch/42): "));
    EXPECT_FALSE(logs.contains("S3CR3T"));
    EXPECT_FALSE(logs.contains(ann.token));
}

// ---- an exported game ----

TEST_F(RESTClientTest, PackagedReplyAnswersInsideInvokeWithoutTheNetwork)
{
    app::Builder::bundled = true;
    world->user->authToken.reset();
    // Packaged replies are looked up by the complete generated URL, query included. The token is
    // cleared first so that the URL ends in the fixed text auth_token=null.
    std::string url = stand.baseURL() + "/game/fetch/42?auth_token=null";
    package.reply(url, R"({"game":{"name":"Packaged"}})");
    package.install();

    // The second pass gives an explicit URL for which nothing is packaged. It must still be
    // answered, because the lookup goes by the generated URL.
    for (const auto& explicitUrl : {std::optional<std::string>(), std::optional<std::string>("http://elsewhere/x")}) {
        SCOPED_TRACE(explicitUrl.value_or("generated URL"));
        auto client = RESTClient::create("game", 42);
        // A marker value: a packaged answer must leave lastInvokedURL alone, as no URL was really
        // requested.
        client->lastInvokedURL = "before";
        Results results;
        results.attach(client);
        testsupport::LogCapture logs;
        client->invoke("fetch", nullptr, explicitUrl);
        ASSERT_EQ(results.types, std::vector<std::string>{RESTClientEvent::SUCCESS}) << "answered inside invoke";
        EXPECT_EQ(results.last(), R"({"game":{"name":"Packaged"}})");
        EXPECT_EQ(client->lastInvokedURL, "before");
        EXPECT_TRUE(logs.contains("REST CACHE HIT:" + platform::runtime::Md5::hex(url)));
    }
    for (int i = 0; i < 3; ++i) app->step(16);
    EXPECT_EQ(stand.requestCount(), 0u);
}

TEST_F(RESTClientTest, PackagedReplyThatIsNotJsonFailsInsideInvoke)
{
    app::Builder::bundled = true;
    world->user->authToken.reset();
    package.reply(stand.baseURL() + "/game/fetch/42?auth_token=null", "{broken");
    package.install();
    auto client = RESTClient::create("game", 42);
    Results results;
    results.attach(client);
    // True here means that the call was handled, not that it succeeded: the failure has already
    // been delivered when invoke returns.
    EXPECT_TRUE(client->invoke("fetch"));
    ASSERT_EQ(results.types, std::vector<std::string>{RESTClientEvent::FAILURE});
    EXPECT_EQ(results.last(), R"({"msg":"Bad JSON from REST service"})");
    EXPECT_EQ(stand.requestCount(), 0u);
}

// Nothing is packaged in this test, so the client notes the miss and then asks the service as
// usual.
TEST_F(RESTClientTest, AMissingPackagedReplyGoesToTheNetwork)
{
    app::Builder::bundled = true;
    world->user->authToken.reset();
    testsupport::LogCapture logs;
    Results results = run("game", 42, "version");
    EXPECT_EQ(results.last(), "3");
    ASSERT_EQ(stand.requestCount(), 1u);
    EXPECT_EQ(stand.requests()[0].path, "/game/version/42");
    EXPECT_TRUE(logs.contains(
        "REST CACHE MISS:" + platform::runtime::Md5::hex(stand.baseURL() + "/game/version/42?auth_token=null") +
        ".json"));
}

TEST_F(RESTClientTest, PackagedRepliesAreIgnoredOutsideAnExportedGame)
{
    // Without a token the URL matches the packaged one exactly, so the reply is passed over
    // because the game is not exported and not because of a different name. The values 99 and 3
    // tell the two sources apart.
    world->user->authToken.reset();
    package.reply(stand.baseURL() + "/game/version/42?auth_token=null", "99");
    package.install();
    Results results = run("game", 42, "version");
    EXPECT_EQ(results.last(), "3");
    EXPECT_EQ(stand.requestCount(), 1u);
}

TEST_F(RESTClientTest, EventsCloneWithTheirResponse)
{
    // The two flags differ on purpose, so that a clone which swapped them would be noticed.
    RESTClientEvent event(RESTClientEvent::FAILURE, Json::parse(R"({"msg":"IO Error","json":null})"), true, false);
    // The cast succeeds only if clone() makes the derived type; a copy of the base event would
    // lose the response.
    auto copy = std::dynamic_pointer_cast<RESTClientEvent>(event.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type(), "RESTClientFailure");
    EXPECT_TRUE(copy->bubbles());
    EXPECT_FALSE(copy->cancelable());
    EXPECT_EQ(Json::stringify(copy->response), R"({"msg":"IO Error","json":null})");
    EXPECT_EQ(RESTClientEvent::PROGRESS, "RESTClientProgress");
    // The text form of an event must not give away its response.
    EXPECT_EQ(copy->toString().find("IO Error"), std::string::npos);
}

TEST_F(RESTClientTest, PostDataFactories)
{
    auto bytes = PostData::fromBytes(platform::net::ByteArray::fromString("abc"));
    EXPECT_TRUE(bytes->isBinary);
    EXPECT_EQ(bytes->bytes.toString(), "abc");
    platform::net::URLVariables vars;
    vars.set("a", "1");
    auto form = PostData::fromUrlVars(vars);
    EXPECT_FALSE(form->isBinary);
    EXPECT_EQ(form->urlVars.get("a"), "1");
}

} // namespace

// Covers the pending request that is not cleaned up by anybody: the client's hold on itself must
// end with the application.
TEST_F(RESTClientTest, ARequestStillUnansweredWhenTheRunEndsLetsItsClientGo)
{
    stand.hold("/game/fetch/42");
    auto client = RESTClient::create("game", 42);
    Results results;
    results.attach(client);
    client->invoke("fetch");
    ASSERT_TRUE(stepUntil([&] { return stand.heldCount("/game/fetch/42") == 1; }));
    std::weak_ptr<RESTClient> watched = client;
    client.reset();
    EXPECT_FALSE(watched.expired()) << "a client waiting for its answer holds itself";

    // Destroying the application has to drop whatever the pending request kept, and without
    // sending a last event to the listeners.
    app.reset(); // the run ends before the answer
    EXPECT_TRUE(watched.expired()) << "no answer can come any more, so nothing keeps the client";
    EXPECT_TRUE(results.types.empty());
    stand.release("/game/fetch/42");
    // Gives the fixture an application again in place of the one this test destroyed.
    app = platform::app::Application::createHeadless(64, 64);
}
