// The network thread's hand-off: callbacks are kept, called and destroyed on the loop thread, whatever becomes
// of their transfer (finished, failed, dropped with its context, started from another thread).
#include "platform/net/HttpWorker.h"

#include "LoopPump.h"
#include "LoopbackServer.h"
#include "platform/runtime/RuntimeContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using nettest::pumpUntil;
using platform::net::HttpRequest;
using platform::net::HttpResult;
using platform::net::HttpWorker;
using platform::runtime::RuntimeContext;

namespace {

// What a callback owns (a display object, a loader): records the thread its destructor ran on.
struct Owned {
    // Keeps references, so the list and the mutex must outlive every callback that holds one of
    // these.
    explicit Owned(std::vector<std::thread::id>& ends, std::mutex& mutex) : ends(ends), mutex(mutex) { }
    ~Owned()
    {
        // The lock is needed because a faulty hand-off would run this on the network thread, and
        // that is the very case to be recorded.
        std::lock_guard<std::mutex> lock(mutex);
        ends.push_back(std::this_thread::get_id());
    }
    std::vector<std::thread::id>& ends;
    std::mutex& mutex;
};

class HttpWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { RuntimeContext::rebuild(); }
    void TearDown() override
    {
        // Lets held replies go before the context is shut down. Callbacks dropped by the shutdown
        // still write to ends, which exists until the fixture is destroyed.
        server.release();
        RuntimeContext::shutdown();
    }
    // Starts a transfer whose two callbacks each own one object; returns nothing the test holds on to.
    void start(const std::string& url, HttpResult* result = nullptr, std::vector<uint64_t>* progress = nullptr)
    {
        // The lambdas copy these pointers and the locals vanish on return, so the objects live
        // exactly as long as the callbacks do.
        auto forProgress = std::make_shared<Owned>(ends, mutex);
        auto forDone = std::make_shared<Owned>(ends, mutex);
        HttpRequest request;
        request.url = url;
        HttpWorker::instance().start(
            std::move(request),
            [forProgress, progress](uint64_t loaded, uint64_t) {
                if (progress) progress->push_back(loaded);
            },
            [forDone, result](const HttpResult& r) {
                if (result) *result = r;
            });
    }
    size_t ended()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ends.size();
    }
    bool allOnThisThread()
    {
        // True for an empty list as well, so tests establish that both objects have ended before
        // relying on it.
        std::lock_guard<std::mutex> lock(mutex);
        for (auto id : ends)
            if (id != std::this_thread::get_id()) return false;
        return true;
    }

    nettest::LoopbackServer server;
    std::vector<std::thread::id> ends;
    std::mutex mutex;
};

} // namespace

TEST_F(HttpWorkerTest, CallbacksOfFinishedAndFailedTransfersEndOnTheLoopThread)
{
    const struct {
        const char* name;
        std::string url;
        int status;
        bool transportOk;
        bool sawProgress;
    } cases[] = {
        {"a reply with a body", server.url("/big"), 200, true, true},
        {"a refused connection", "http://127.0.0.1:1/", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the count afresh, so that ended() == 2 below means the progress and the done
        // callback of this case alone.
        ends.clear();
        HttpResult result;
        std::vector<uint64_t> progress;
        start(c.url, &result, &progress);
        ASSERT_TRUE(pumpUntil([&] { return HttpWorker::instance().activeTransfers() == 0 && ended() == 2; }));
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.transportOk, c.transportOk);
        if (c.sawProgress) {
            ASSERT_FALSE(progress.empty());
            // The last progress report must equal the full body size, so the final chunk may not
            // go unreported.
            EXPECT_EQ(progress.back(), nettest::LoopbackServer::BIG_SIZE);
        }
        EXPECT_TRUE(allOnThisThread());
        EXPECT_EQ(HttpWorker::instance().waitingCallbacks(), 0u);
    }
}

TEST_F(HttpWorkerTest, ATransferDroppedWithItsContextReleasesItsCallbacksOnTheLoopThreadUncalled)
{
    HttpResult result;
    // A marker that stays in place unless the done callback overwrites it.
    result.status = -1;
    start(server.url("/slow"), &result);
    // Waits until the request has reached the server, so the transfer is really under way when its
    // context goes.
    ASSERT_TRUE(pumpUntil([&] { return server.slowArrived() == 1; }));
    EXPECT_EQ(HttpWorker::instance().waitingCallbacks(), 1u);
    // Nothing is pumped between this and the next check, so both callbacks must be destroyed
    // within the rebuild itself.
    RuntimeContext::rebuild();
    EXPECT_EQ(ended(), 2u);
    EXPECT_TRUE(allOnThisThread());
    server.release();
    // The condition never holds, so the loop is pumped for the whole 100 ms and a late reply gets
    // its chance to do harm.
    pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(result.status, -1); // never called
}

TEST_F(HttpWorkerTest, AStartFromAnotherThreadIsHandedToTheLoop)
{
    HttpResult result;
    std::thread other([&] { start(server.url("/echo"), &result); });
    // Joined before pumping, so the other thread's own pointers are gone and the callbacks hold
    // the last ones when the loop runs.
    other.join();
    ASSERT_TRUE(pumpUntil([&] { return HttpWorker::instance().activeTransfers() == 0 && ended() == 2; }));
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "hello");
    EXPECT_TRUE(allOnThisThread());
}
