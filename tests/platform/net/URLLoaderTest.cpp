/*
 * Runs the loader against a real loopback server and checks which events reach its listeners, in
 * what order and with what data. A transfer runs in the background, its results wait on the loop
 * queue, and a drain on the test thread delivers them. The usual test therefore attaches a
 * Recorder, calls load(), pumps until the expected number of final events is in, and then
 * compares. The worker and the loop queue outlive a single test, so the fixture settles both
 * before the next one starts. Refused requests are checked in both modes, thrown and logged.
 */
#include "platform/net/URLLoader.h"

#include "LoopPump.h"
#include "LoopbackServer.h"
#include "platform/events/HTTPStatusEvent.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/events/ProgressEvent.h"
#include "platform/events/SecurityErrorEvent.h"
#include "platform/net/HttpWorker.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Refusal.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace platform::events;
using namespace platform::net;
using nettest::pumpUntil;

namespace {

// Everything a loader tells its listeners, in order, with the reply seen at each final event.
struct Recorder {
    // Holds the status and final events in arrival order. Progress is kept apart because the
    // number of progress events depends on how the bytes arrive.
    std::vector<std::string> events;
    std::vector<std::string> texts;
    // Copied at the moment of the final event, because a later reply on the same loader replaces
    // data(). An absent value stays distinct from an empty string.
    std::vector<std::optional<std::string>> dataAtEnd;
    std::vector<ProgressEvent> progress;
    // Counts complete, ioError and securityError alike, so a test can wait for the end of a load
    // without knowing how it will end.
    int finals = 0;

    void attach(const URLLoaderPtr& loader)
    {
        // The listeners capture a plain pointer: a shared one, stored in the loader's own
        // listeners, would keep the loader alive and defeat the test that drops it. They also
        // capture this, so the recorder must still exist whenever a drain delivers events.
        URLLoader* raw = loader.get();
        loader->addEventListener(HTTPStatusEvent::HTTP_STATUS, Listener::function(this, "status", [this](Event& e) {
                                     events.push_back("httpStatus:" +
                                                      std::to_string(static_cast<HTTPStatusEvent&>(e).status()));
                                 }));
        loader->addEventListener(Event::COMPLETE, Listener::function(this, "complete", [this, raw](Event&) {
                                     events.push_back("complete");
                                     end(raw, "");
                                 }));
        loader->addEventListener(IOErrorEvent::IO_ERROR, Listener::function(this, "io", [this, raw](Event& e) {
                                     events.push_back("ioError");
                                     // Joins the error text with the event's text form, so a
                                     // search through texts covers both.
                                     end(raw, static_cast<IOErrorEvent&>(e).text() + " " + e.toString());
                                 }));
        loader->addEventListener(SecurityErrorEvent::SECURITY_ERROR,
                                 Listener::function(this, "sec", [this, raw](Event& e) {
                                     events.push_back("securityError");
                                     end(raw, static_cast<SecurityErrorEvent&>(e).text() + " " + e.toString());
                                 }));
        loader->addEventListener(ProgressEvent::PROGRESS, Listener::function(this, "progress", [this](Event& e) {
                                     progress.push_back(static_cast<ProgressEvent&>(e));
                                 }));
    }
    void end(URLLoader* loader, const std::string& text)
    {
        texts.push_back(text);
        dataAtEnd.push_back(loader->data());
        ++finals;
    }
};

// A port nothing listens on: bound once, then closed.
int closedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port. getsockname() then reads back which one it was, and
    // ntohs() turns it into host byte order.
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

class URLLoaderTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Comes first because a transfer parked on /slow would otherwise keep the active count
        // above zero until the pump gives up.
        server.release();
        pumpUntil([] { return HttpWorker::instance().activeTransfers() == 0; });
        // The last transfer may queue its result after the pump's final drain but before its check
        // of the count. This drain keeps such leftovers out of the next test.
        platform::app::LoopQueue::drain();
    }

    // The test framework builds a new fixture for each test, so the counters start at zero and
    // /slow holds its replies again.
    nettest::LoopbackServer server;
    // The refusal texts are under test here: refused requests throw to the test.
    platform::runtime::Refusal::Throwing refusalsThrow;
};

TEST_F(URLLoaderTest, GetSendsTheQueryAndDeliversTheReply)
{
    auto loader = URLLoader::create();
    Recorder rec;
    rec.attach(loader);
    // The brackets, the escaped space and the literal null must reach the server exactly as
    // written, neither encoded again nor decoded.
    loader->load(URLRequest(server.url("/echo?game[id]=42&name=a%20b&auth_token=null")));
    ASSERT_TRUE(pumpUntil([&] { return rec.finals == 1; }));

    EXPECT_EQ(rec.events, (std::vector<std::string>{"httpStatus:200", "complete"}));
    ASSERT_TRUE(loader->data().has_value());
    EXPECT_EQ(*loader->data(), "hello");
    auto got = server.last();
    EXPECT_EQ(got.method, "GET");
    EXPECT_EQ(got.query, "game[id]=42&name=a%20b&auth_token=null");
    EXPECT_TRUE(got.body.empty());
}

TEST_F(URLLoaderTest, PostBodiesArriveAsSent)
{
    URLVariables form;
    form.set("user[email]", "a b~c@x.org");
    form.set("positions", "[1,2]");
    form.set("user[email]", "me+you@x.org"); // replaced in place: the order stays
    // The explicit length of 11 is needed because the bytes contain a NUL: without it the string
    // would stop after the first 8.
    std::string binary("\x89PNG\r\n\x1a\n\0\xff\x01", 11);

    struct Case {
        const char* name;
        URLRequest request;
        std::string body;
        std::string contentType;
    };
    std::vector<Case> cases;
    {
        URLRequest r(server.url("/echo?auth_token=t"));
        r.setMethod(URLRequestMethod::POST);
        // No content type is set on this request, so the expected form type has to come from the
        // request's default. In the body a plus must become %2B, since a bare one would be read as
        // a space by a form decoder.
        r.setData(form);
        cases.push_back(
            {"form", r, "user%5Bemail%5D=me%2Byou%40x.org&positions=%5B1%2C2%5D", URLRequest::FORM_CONTENT_TYPE});
    }
    {
        URLRequest r(server.url("/echo?auth_token=t"));
        r.setMethod(URLRequestMethod::POST);
        r.setContentType(URLRequest::BINARY_CONTENT_TYPE);
        r.setData(ByteArray::fromString(binary));
        cases.push_back({"bytes", r, binary, URLRequest::BINARY_CONTENT_TYPE});
    }
    {
        URLRequest r(server.url("/echo?auth_token=t"));
        r.setMethod(URLRequestMethod::POST);
        r.setContentType(URLRequest::BINARY_CONTENT_TYPE);
        // An empty body is still a body: the request has to go out as a POST and keep its content
        // type.
        r.setData(ByteArray());
        cases.push_back({"empty bytes", r, "", URLRequest::BINARY_CONTENT_TYPE});
    }
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto loader = URLLoader::create();
        Recorder rec;
        rec.attach(loader);
        loader->load(c.request);
        ASSERT_TRUE(pumpUntil([&] { return rec.finals == 1; }));
        EXPECT_EQ(rec.events, (std::vector<std::string>{"httpStatus:200", "complete"}));
        auto got = server.last();
        EXPECT_EQ(got.method, "POST");
        EXPECT_EQ(got.query, "auth_token=t"); // a POST keeps its query
        EXPECT_EQ(got.body, c.body);
        EXPECT_EQ(got.contentType, c.contentType);
    }
}

TEST_F(URLLoaderTest, FormVariablesEncodeEveryReservedByte)
{
    URLVariables v;
    // Covers reserved characters, control bytes and a two-byte UTF-8 letter. Encoding works byte
    // by byte with upper-case hex, so \xc3\xa9 becomes %C3%A9. A space becomes %20 rather than a
    // plus, and the tilde becomes %7E, while !'()*-._ and letters and digits stay as they are.
    v.set("k", std::string("\"#$%&+,/:;<=>?@[\\]^`{|}~ \x01\x7f\xc3\xa9!'()*-._Az9"));
    EXPECT_EQ(v.toString(),
              "k=%22%23%24%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D%7E%20%01%7F%C3%A9!'()*-._Az9");
    URLVariables empty;
    EXPECT_EQ(empty.toString(), "");
}

TEST_F(URLLoaderTest, StatusCodesBecomeEvents)
{
    struct Case {
        std::string path;
        std::vector<std::string> events;
        // The reply expected at the final event. A 204 without a body ends with an empty string,
        // but a 500 without a body ends with no value.
        std::optional<std::string> data;
    };
    // The 2xx codes complete, 403 is the one security error, and the other failures are I/O
    // errors. A failure that has a body still hands it to the listener, as "body-404" shows.
    const Case cases[] = {
        {"/status/200", {"httpStatus:200", "complete"}, "body-200"},
        {"/status/201", {"httpStatus:201", "complete"}, "body-201"},
        {"/bare/204", {"httpStatus:204", "complete"}, ""},
        {"/status/403", {"httpStatus:403", "securityError"}, "body-403"},
        {"/status/404", {"httpStatus:404", "ioError"}, "body-404"},
        {"/status/422", {"httpStatus:422", "ioError"}, "body-422"},
        {"/status/500", {"httpStatus:500", "ioError"}, "body-500"},
        {"/bare/500", {"httpStatus:500", "ioError"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto loader = URLLoader::create();
        Recorder rec;
        rec.attach(loader);
        loader->load(URLRequest(server.url(c.path)));
        ASSERT_TRUE(pumpUntil([&] { return rec.finals == 1; }));
        EXPECT_EQ(rec.events, c.events);
        EXPECT_EQ(rec.dataAtEnd.at(0), c.data);
    }
}

TEST_F(URLLoaderTest, RefusedConnectionIsAnIOErrorWithStatusZero)
{
    auto loader = URLLoader::create();
    Recorder rec;
    rec.attach(loader);
    loader->load(URLRequest("http://127.0.0.1:" + std::to_string(closedPort()) + "/x"));
    ASSERT_TRUE(pumpUntil([&] { return rec.finals == 1; }));
    // Without an HTTP reply there is no real status, yet the status event still comes ahead of the
    // error and carries 0.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"httpStatus:0", "ioError"}));
    EXPECT_FALSE(loader->data().has_value());
    EXPECT_NE(rec.texts[0].find("Error #2032"), std::string::npos);
}

TEST_F(URLLoaderTest, FollowsAtMostFiveRedirects)
{
    struct Case {
        int hops;
        std::vector<std::string> events;
    };
    // Tests the limit from both sides. /redirect/5 reaches /echo on its fifth hop and completes;
    // /redirect/6 would need a sixth, so it ends with status 0 rather than the code of the last
    // redirect.
    const Case cases[] = {
        {1, {"httpStatus:200", "complete"}}, {5, {"httpStatus:200", "complete"}}, {6, {"httpStatus:0", "ioError"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hops);
        auto loader = URLLoader::create();
        Recorder rec;
        rec.attach(loader);
        loader->load(URLRequest(server.url("/redirect/" + std::to_string(c.hops))));
        ASSERT_TRUE(pumpUntil([&] { return rec.finals == 1; }));
        EXPECT_EQ(rec.events, c.events);
        if (c.events.back() == "complete") {
            EXPECT_EQ(loader->data().value_or(""), "hello");
        }
    }
}

TEST_F(URLLoaderTest, NothingIsDeliveredInsideLoadOrBeforeTheLoopDrains)
{
    auto loader = URLLoader::create();
    Recorder rec;
    rec.attach(loader);
    loader->load(URLRequest(server.url("/echo")));
    // Holds however fast the server answers, because load() itself must not call listeners.
    EXPECT_TRUE(rec.events.empty());
    // The reply reaches the loop queue, but only a drain delivers it.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Yields without draining, unlike pumpUntil(). The deadline turns a lost reply into a failed
    // assertion instead of a hang.
    while (platform::app::LoopQueue::pending() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    ASSERT_GT(platform::app::LoopQueue::pending(), 0u);
    EXPECT_TRUE(rec.events.empty());
    ASSERT_TRUE(pumpUntil([&] { return rec.finals == 1; }));
}

TEST_F(URLLoaderTest, SlowReplyArrivesInALaterIteration)
{
    auto loader = URLLoader::create();
    Recorder rec;
    rec.attach(loader);
    loader->load(URLRequest(server.url("/slow")));
    // Makes sure the request is really parked in the server, so the silence checked next is not
    // just a request that has yet to arrive.
    ASSERT_TRUE(pumpUntil([&] { return server.slowArrived() == 1; }));
    // Draining must return at once and deliver nothing while the reply is held back; the load
    // stays counted as pending.
    for (int i = 0; i < 20; ++i) platform::app::LoopQueue::drain();
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(loader->pendingLoads(), 1);
    server.release();
    ASSERT_TRUE(pumpUntil([&] { return rec.finals == 1; }));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"httpStatus:200", "complete"}));
    EXPECT_EQ(loader->data().value_or(""), "late");
    EXPECT_EQ(loader->pendingLoads(), 0);
}

TEST_F(URLLoaderTest, DroppedLoaderCallsNobodyAndItsTransferStillFinishes)
{
    // Declared outside the block so that it outlives the loader: a stray event would be recorded
    // here and fail the test instead of touching a dead object.
    Recorder rec;
    {
        auto loader = URLLoader::create();
        rec.attach(loader);
        loader->load(URLRequest(server.url("/slow")));
        // /slow is still running when the loader goes, while /big may by then have queued progress
        // and a reply. Together they cover a drop in the middle of a transfer and a drop before
        // delivery.
        loader->load(URLRequest(server.url("/big")));
        // Wait without draining: whatever the worker hands over meanwhile is only delivered after the drop.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server.slowArrived() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        ASSERT_EQ(server.slowArrived(), 1);
    }
    server.release();
    // The active count has to reach zero without the loader. Pumping meanwhile runs whatever was
    // queued for it, which must reach no listener.
    ASSERT_TRUE(pumpUntil([&] { return HttpWorker::instance().activeTransfers() == 0; }));
    platform::app::LoopQueue::drain();
    EXPECT_EQ(server.slowAnswered(), 1);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_TRUE(rec.progress.empty());
}

TEST_F(URLLoaderTest, ProgressComesBeforeTheStatusAndEndsAtTheFullSize)
{
    auto loader = URLLoader::create();
    Recorder rec;
    rec.attach(loader);
    // The recorder keeps progress and status in separate lists and so loses their relative order.
    // These two flags recover it.
    bool statusSeen = false;
    bool progressAfterStatus = false;
    loader->addEventListener(HTTPStatusEvent::HTTP_STATUS, Listener::function([&](Event&) { statusSeen = true; }));
    loader->addEventListener(ProgressEvent::PROGRESS, Listener::function([&](Event&) {
                                 if (statusSeen) progressAfterStatus = true;
                             }));
    loader->load(URLRequest(server.url("/big")));
    ASSERT_TRUE(pumpUntil([&] { return rec.finals == 1; }));
    // Fatal on purpose: back() on an empty vector below would be undefined.
    ASSERT_FALSE(rec.progress.empty());
    EXPECT_FALSE(progressAfterStatus);
    EXPECT_EQ(rec.progress.back().bytesTotal(), double(nettest::LoopbackServer::BIG_SIZE));
    EXPECT_EQ(loader->bytesLoaded(), double(nettest::LoopbackServer::BIG_SIZE));
    EXPECT_EQ(loader->data()->size(), nettest::LoopbackServer::BIG_SIZE);
}

TEST_F(URLLoaderTest, OverlappingLoadsEachDeliverTheirOwnReply)
{
    auto loader = URLLoader::create();
    Recorder rec;
    rec.attach(loader);
    loader->load(URLRequest(server.url("/slow")));
    loader->load(URLRequest(server.url("/status/404")));
    ASSERT_TRUE(pumpUntil([&] { return rec.finals == 1; }));
    // Releasing only now fixes the order: the second load has already ended while the first was
    // still held. This shows that a waiting load does not block a later one on the same loader.
    server.release();
    ASSERT_TRUE(pumpUntil([&] { return rec.finals == 2; }));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"httpStatus:404", "ioError", "httpStatus:200", "complete"}));
    EXPECT_EQ(rec.dataAtEnd[0], std::optional<std::string>("body-404"));
    EXPECT_EQ(rec.dataAtEnd[1], std::optional<std::string>("late"));
}

TEST_F(URLLoaderTest, AddressesThatCannotBeFetchedThrowAtOnce)
{
    // Covers an empty address, schemes other than HTTP, a missing host, a relative path and a
    // space in the host.
    const char* urls[] = {"",
                          "ftp://127.0.0.1/x",
                          "file:///etc/passwd",
                          "http://",
                          "https://?auth_token=x",
                          "javascript:alert(1)",
                          "/relative/path",
                          "http://bad host/x"};
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        auto loader = URLLoader::create();
        Recorder rec;
        rec.attach(loader);
        EXPECT_THROW(loader->load(URLRequest(url)), platform::runtime::Error);
        // Rules out a late event: a load that threw must leave nothing on the queue and nothing
        // pending.
        for (int i = 0; i < 3; ++i) platform::app::LoopQueue::drain();
        EXPECT_TRUE(rec.events.empty());
        EXPECT_EQ(loader->pendingLoads(), 0);
    }
    // The address is good and the server is up, so what is refused here is a loader on the stack,
    // which no std::shared_ptr owns.
    URLLoader unshared;
    EXPECT_THROW(unshared.load(URLRequest(server.url("/echo"))), platform::runtime::Error);
}

// In the game a refused request is logged and skipped, never thrown: the caller reads the result.
TEST(URLLoaderRefusal, RefusedRequestsAreLoggedAndAnswerFalse)
{
    // A plain TEST has no fixture and so no Throwing object, which puts refusals on the logging
    // path. The capture has to exist before the first refused call.
    testsupport::LogCapture log;
    auto loader = URLLoader::create();
    Recorder rec;
    rec.attach(loader);
    EXPECT_FALSE(loader->load(URLRequest("ftp://127.0.0.1/x?auth_token=SECRET")));
    URLLoader unshared;
    EXPECT_FALSE(unshared.load(URLRequest("http://127.0.0.1:9/echo")));
    for (int i = 0; i < 3; ++i) platform::app::LoopQueue::drain();
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(loader->pendingLoads(), 0);
    EXPECT_EQ(unshared.pendingLoads(), 0);
    // One line for each of the two refused calls, with nothing logged twice.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("URLLoader.cpp:"));
    // The logged address ends before the question mark, so the query and the token in it are left
    // out.
    EXPECT_TRUE(log.contains("Unsupported URL: ftp://127.0.0.1/x; call skipped"));
    EXPECT_TRUE(log.contains("needs a loader held by std::shared_ptr"));
    EXPECT_FALSE(log.contains("SECRET"));
}

TEST_F(URLLoaderTest, NoTokenInErrorTextsTextFormsOrLogs)
{
    const std::string secret = "auth_token=S3CR3T-T0KEN";
    testsupport::LogCapture log;
    std::vector<std::string> shown;
    // Four ways to fail after a request is accepted: an I/O error status, a security error status,
    // a refused connection and one redirect too many. The second puts another parameter in front
    // of the token, so cutting just the first parameter would not pass.
    const std::string urls[] = {server.url("/status/404?" + secret), server.url("/status/403?a=1&" + secret),
                                "http://127.0.0.1:" + std::to_string(closedPort()) + "/x?" + secret,
                                server.url("/redirect/6?" + secret)};
    for (const auto& url : urls) {
        auto loader = URLLoader::create();
        Recorder rec;
        rec.attach(loader);
        loader->load(URLRequest(url));
        ASSERT_TRUE(pumpUntil([&] { return rec.finals == 1; }));
        shown.insert(shown.end(), rec.texts.begin(), rec.texts.end());
    }
    // The fifth text comes from a request that is refused at once, whose message is carried by the
    // exception instead of an event.
    try {
        auto loader = URLLoader::create();
        loader->load(URLRequest("ftp://host/x?" + secret));
    } catch (const platform::runtime::Error& e) {
        shown.push_back(e.what());
    }
    // Four event texts and one exception text. The count also proves that the refused load threw,
    // since the try block would pass silently if it had not.
    ASSERT_EQ(shown.size(), 5u);
    for (const auto& text : shown) {
        SCOPED_TRACE(text);
        // Searches for the front part of the token, so a text that cuts the token short is caught
        // as well.
        EXPECT_EQ(text.find("S3CR3T"), std::string::npos);
        EXPECT_NE(text.find("/"), std::string::npos); // the address itself is named
    }
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("S3CR3T"), std::string::npos) << line;
}

} // namespace
