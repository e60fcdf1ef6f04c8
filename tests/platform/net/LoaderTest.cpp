/*
 * Loads images from a loopback server and checks what a Loader shows and which final event its
 * info object sends. A load returns at once; the transfer runs on the shared HttpWorker and its
 * outcome arrives while the test pumps the loop. An Outcome attached beforehand collects the
 * events for comparison. The later tests cover loads that nobody listens to, that are replaced, or
 * whose loader is gone before the reply.
 */
#include "platform/net/Loader.h"

#include "LoopPump.h"
#include "LoopbackServer.h"
#include "platform/display/BitmapData.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/events/SecurityErrorEvent.h"
#include "platform/net/HttpWorker.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Refusal.h"

#include <gtest/gtest.h>

using namespace platform::events;
using namespace platform::net;
using nettest::pumpUntil;

namespace {

std::string pngBytes()
{
    platform::display::BitmapData bitmap(3, 2, true, 0xFF112233);
    // One half-transparent pixel in the far corner shows whether row order, column order and alpha
    // survive encoding and decoding.
    bitmap.setPixel32(2, 1, 0x80FF0000);
    auto bytes = bitmap.encodePNG(bitmap.rect());
    return std::string(bytes.begin(), bytes.end());
}

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.serve("pic.png", pngBytes());
        // The name promises a picture but the bytes are HTML, so this file is delivered with
        // success and fails at decoding.
        server.serve("not-a-picture.png", "<html>nope</html>");
    }
    void TearDown() override
    {
        // A held reply would keep its transfer active, so it is released first. The wait and the
        // drain then leave the shared worker and queue empty for the next test.
        server.release();
        pumpUntil([] { return HttpWorker::instance().activeTransfers() == 0; });
        platform::app::LoopQueue::drain();
    }
    nettest::LoopbackServer server;
    platform::runtime::Refusal::Throwing refusalsThrow; // refused requests throw to the test
};

// Records the final events of a loader's info.
struct Outcome {
    std::vector<std::string> events;
    std::string text;
    // The listeners keep a pointer to this Outcome, so it must stay where it is for as long as
    // events can still arrive.
    void attach(const LoaderPtr& loader)
    {
        auto& info = loader->contentLoaderInfo();
        info->addEventListener(Event::COMPLETE, Listener::function(this, "c", [this](Event& e) {
                                   events.push_back("complete");
                                   // The info must still lead back to its loader while the event
                                   // is being handled.
                                   EXPECT_NE(e.targetAs<LoaderInfo>()->loader(), nullptr);
                               }));
        info->addEventListener(IOErrorEvent::IO_ERROR, Listener::function(this, "i", [this](Event& e) {
                                   events.push_back("ioError");
                                   text = static_cast<IOErrorEvent&>(e).text();
                               }));
        info->addEventListener(SecurityErrorEvent::SECURITY_ERROR,
                               Listener::function(this, "s", [this](Event&) { events.push_back("securityError"); }));
    }
};

TEST_F(LoaderTest, ShowsTheDecodedImageOrReportsWhyNot)
{
    struct Case {
        std::string path;
        std::string event;
        std::string text;
    };
    // Status 404 counts as an input error but 403 as a security error, which leaves text empty
    // here because its listener records the event alone.
    const Case cases[] = {{"/file/pic.png?v=7", "complete", ""},
                          {"/file/missing.png?auth_token=abc", "ioError", "HTTP status 404"},
                          {"/status/403", "securityError", ""},
                          {"/file/not-a-picture.png", "ioError", "Error #2124"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto loader = Loader::create();
        Outcome out;
        out.attach(loader);
        LoaderContext context(true);
        loader->load(URLRequest(server.url(c.path)), &context);
        // Even a quick reply may not be reported from inside load().
        EXPECT_TRUE(out.events.empty());
        ASSERT_TRUE(pumpUntil([&] { return !out.events.empty(); }));
        // Comparing the whole list also rules out a second final event beside the expected one.
        EXPECT_EQ(out.events, std::vector<std::string>{c.event});
        EXPECT_NE(out.text.find(c.text), std::string::npos) << out.text;
        EXPECT_EQ(out.text.find("abc"), std::string::npos);
        // The query is cut from the reported address, so "/file/pic.png?v=7" ends in "pic.png".
        EXPECT_EQ(loader->contentLoaderInfo()->url().find('?'), std::string::npos);
        if (c.event == "complete") {
            ASSERT_NE(loader->content(), nullptr);
            EXPECT_EQ(loader->numChildren(), 1);
            // The loader, its info and the single child must agree on one image, not on copies.
            EXPECT_EQ(loader->contentLoaderInfo()->content(), loader->content());
            auto& bitmap = loader->content()->bitmapData();
            EXPECT_EQ(bitmap->width(), 3);
            EXPECT_EQ(bitmap->getPixel32(0, 0), 0xFF112233u);
            EXPECT_EQ(bitmap->getPixel32(2, 1), 0x80FF0000u);
        } else {
            // A failed load leaves no empty placeholder among the children.
            EXPECT_EQ(loader->content(), nullptr);
            EXPECT_EQ(loader->numChildren(), 0);
        }
    }
}

TEST_F(LoaderTest, FailuresWithNobodyListeningAreDropped)
{
    auto loader = Loader::create();
    loader->load(URLRequest(server.url("/file/missing.png")));
    // With no listener attached, the 404 must vanish quietly instead of being thrown out of the
    // loop.
    EXPECT_NO_THROW(pumpUntil([&] { return HttpWorker::instance().activeTransfers() == 0; }));
    platform::app::LoopQueue::drain();
    EXPECT_EQ(loader->content(), nullptr);
    // An address that cannot be loaded at all is refused in the call itself, unlike the missing
    // file above.
    EXPECT_THROW(loader->load(URLRequest("ftp://x/y.png")), platform::runtime::Error);
}

TEST_F(LoaderTest, ANewLoadReplacesTheOneInFlightAndDroppedLoadersHearNothing)
{
    auto loader = Loader::create();
    Outcome out;
    out.attach(loader);
    // The server holds this reply until release(), so the transfer is certain to be unfinished
    // when the second load replaces it.
    loader->load(URLRequest(server.url("/slow")));
    loader->load(URLRequest(server.url("/file/pic.png")));
    ASSERT_TRUE(pumpUntil([&] { return !out.events.empty(); }));
    // Now the outdated reply may arrive. Waiting and draining before the check gives it every
    // chance to add a wrong event or overwrite the address.
    server.release();
    ASSERT_TRUE(pumpUntil([&] { return HttpWorker::instance().activeTransfers() == 0; }));
    platform::app::LoopQueue::drain();
    EXPECT_EQ(out.events, std::vector<std::string>{"complete"});
    EXPECT_EQ(loader->contentLoaderInfo()->url(), server.url("/file/pic.png"));

    loader->unload();
    EXPECT_EQ(loader->numChildren(), 0);

    // Declared outside the block so that it outlives the loader, and a stray event would still be
    // recorded.
    Outcome gone;
    {
        auto dropped = Loader::create();
        gone.attach(dropped);
        // The loader goes out of scope right after this, before the loop has had a chance to
        // deliver the result.
        dropped->load(URLRequest(server.url("/file/pic.png")));
    }
    ASSERT_TRUE(pumpUntil([&] { return HttpWorker::instance().activeTransfers() == 0; }));
    platform::app::LoopQueue::drain();
    EXPECT_TRUE(gone.events.empty());
}

} // namespace
