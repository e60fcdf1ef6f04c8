// The image queue with the stand-in as asset host: shared paths, waiting and mixed loaders, retries, the
// placeholder, version and stamp queries, packaged copies and abandoned loaders.

#include "assets/AssetLoader.h"

#include "SheetHelpers.h"
#include "platform/app/Clock.h"
#include "support/LogCapture.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

#include <gtest/gtest.h>

#include <tuple>

using assets::AssetLoader;
using assets::AssetLoaderPtr;
using assettest::pattern;
using assettest::sameRegion;
using platform::events::Event;
using platform::events::Listener;

namespace {

// Encodes the whole bitmap without loss, so what a loader decodes can be compared with the source
// pixel by pixel.
std::string png(const platform::display::BitmapData& bitmap)
{
    auto bytes = bitmap.encodePNG(bitmap.rect());
    return std::string(bytes.begin(), bytes.end());
}

// Counts a loader's two events.
struct Watch {
    int completes = 0;
    int failures = 0;
    // The listeners capture this as a bare pointer, so the Watch must stay at one address for as
    // long as the loader can dispatch. make() holds it in a shared_ptr, whose copies leave that
    // address unchanged.
    void attach(AssetLoader& loader)
    {
        loader.addEventListener(AssetLoader::LOAD_COMPLETE, Listener::function([this](Event&) { ++completes; }));
        loader.addEventListener(AssetLoader::LOAD_FAIL, Listener::function([this](Event&) { ++failures; }));
    }
};

// The loader has static members such as cachedAssets and waitingLoaders that outlive a single
// loader, which is why the shared state is reset on both sides of a test. Without that, a tag used
// in one test could change what the next one finds.
class AssetLoaderTest : public servicetest::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        AssetLoader::resetShared();
        // Neither picture has the 32 by 32 size that isPlaceholder looks for, so a served picture
        // cannot be mistaken for the placeholder.
        red = pattern(6, 4, 1);
        blue = pattern(5, 5, 2);
        stand.serveFile("/icons/red.png", png(*red));
        stand.serveFile("/icons/blue.png", png(*blue));
        stand.serveFile("/icons/broken.png", "this is no picture");
        // Has to run before make(): a new loader already carries the configured base URL when
        // create returns.
        loadConfig(stand.baseURL());
    }
    void TearDown() override
    {
        AssetLoader::resetShared();
        ServiceTest::TearDown();
    }
    // The listeners go on before anything is queued, because load can dispatch LOAD_COMPLETE
    // before it returns and a listener added after it would miss the event.
    std::pair<AssetLoaderPtr, std::shared_ptr<Watch>> make(bool stamp = false)
    {
        auto loader = AssetLoader::create(stamp);
        auto watch = std::make_shared<Watch>();
        watch->attach(*loader);
        return {loader, watch};
    }
    // Tests the size and two opposite corners, not the whole picture: (0, 0) and (31, 31) must
    // both be opaque red, 0xFFFF0000 with alpha in the top byte.
    bool isPlaceholder(const platform::display::BitmapData& bitmap)
    {
        return bitmap.width() == 32 && bitmap.height() == 32 && bitmap.getPixel32(0, 0) == 0xFFFF0000 &&
               bitmap.getPixel32(31, 31) == 0xFFFF0000;
    }

    servicetest::ServiceStandIn stand;
    platform::display::BitmapDataPtr red, blue;
};

// With nothing queued there is no reply that could end the batch later, so load has to set
// complete and dispatch itself. No frame is stepped here, which proves that it happens inside the
// call.
TEST_F(AssetLoaderTest, AnEmptyBatchCompletesInsideLoad)
{
    AssetLoaderPtr loader;
    std::shared_ptr<Watch> watch;
    std::tie(loader, watch) = make();
    loader->load();
    EXPECT_EQ(watch->completes, 1);
    EXPECT_TRUE(loader->complete);
}

TEST_F(AssetLoaderTest, ImagesArriveUnderTheirTags)
{
    AssetLoaderPtr loader;
    std::shared_ptr<Watch> watch;
    std::tie(loader, watch) = make();
    EXPECT_EQ(loader->baseURL, stand.baseURL());
    loader->enqueue(std::string("/icons/red.png"), std::string("r"));
    // Without a tag the path serves as the tag, so this picture is looked up below as
    // /icons/blue.png.
    loader->enqueue(std::string("/icons/blue.png"));
    loader->load();
    EXPECT_EQ(watch->completes, 0);
    EXPECT_FALSE(loader->complete);
    ASSERT_TRUE(stepUntil([&] { return watch->completes > 0; }));
    // One more frame gives a second dispatch the chance to show: two images in one batch must
    // still give one LOAD_COMPLETE.
    app->step(16);
    EXPECT_EQ(watch->completes, 1);
    EXPECT_TRUE(sameRegion(*loader->getBitmapData("r"), 0, 0, *red, 0, 0, 6, 4));
    EXPECT_TRUE(sameRegion(*loader->getBitmapData("/icons/blue.png"), 0, 0, *blue, 0, 0, 5, 5));
    EXPECT_TRUE(loader->hasBitmapData("r"));
    testsupport::LogCapture logs;
    EXPECT_FALSE(loader->hasBitmapData("nothing"));
    // A miss does not come back as null. getBitmapData logs the tag and returns the placeholder,
    // so a caller that has to tell a real picture from a missing one asks hasBitmapData.
    EXPECT_TRUE(isPlaceholder(*loader->getBitmapData("nothing")));
    EXPECT_TRUE(logs.contains("null bitmap found for tag:nothing"));
    // One request for each of the two pictures; looking up the unknown tag sent none.
    EXPECT_EQ(stand.requests().size(), 2u);
}

TEST_F(AssetLoaderTest, VersionAndStampQueries)
{
    {
        AssetLoaderPtr loader;
        std::shared_ptr<Watch> watch;
        std::tie(loader, watch) = make();
        loader->assetVersion = 7;
        loader->enqueue(std::string("/icons/red.png"));
        loader->load();
        ASSERT_TRUE(stepUntil([&] { return watch->completes > 0; }));
        EXPECT_EQ(stand.requests().back().query, "v=7");
    }
    {
        AssetLoaderPtr loader;
        std::shared_ptr<Watch> watch;
        std::tie(loader, watch) = make(true);
        // The version is set here too, but the stamp takes its place: the query starts with stamp=
        // and not with v=7.
        loader->assetVersion = 7;
        int64_t before = platform::app::Clock::wallTimeMs();
        loader->enqueue(std::string("/icons/red.png"), std::string("x"));
        loader->load();
        ASSERT_TRUE(stepUntil([&] { return watch->completes > 0; }));
        std::string query = stand.requests().back().query;
        ASSERT_EQ(query.rfind("stamp=", 0), 0u) << query;
        // The prefix stamp= is six characters long, so substr(6) leaves the digits: stamp=1234
        // gives 1234. The value must lie between two readings of the same clock, one taken before
        // enqueue and one after the reply.
        int64_t stamp = std::stoll(query.substr(6));
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, platform::app::Clock::wallTimeMs());
    }
    {
        AssetLoaderPtr loader;
        std::shared_ptr<Watch> watch;
        std::tie(loader, watch) = make();
        loader->enqueue(std::string("/icons/blue.png"));
        loader->load();
        ASSERT_TRUE(stepUntil([&] { return watch->completes > 0; }));
        EXPECT_EQ(stand.requests().back().query, "");
    }
}

// The third argument of enqueue marks a picture as shared. The first loader fetches it; the
// second, asking for the same path while that fetch is out, only counts a pending notification, so
// one request serves both.
TEST_F(AssetLoaderTest, ASharedPathIsFetchedOnce)
{
    // Holding the reply keeps the path in flight until release, so the test and not the network's
    // timing decides when the picture arrives.
    stand.hold("/icons/red.png");
    AssetLoaderPtr first;
    std::shared_ptr<Watch> firstWatch;
    std::tie(first, firstWatch) = make();
    AssetLoaderPtr second;
    std::shared_ptr<Watch> secondWatch;
    std::tie(second, secondWatch) = make();
    first->enqueue(std::string("/icons/red.png"), std::string("one"), true);
    first->load();
    second->enqueue(std::string("/icons/red.png"), std::string("two"), true);
    EXPECT_EQ(second->get_pendingNotifications(), 1);
    second->load();
    // Unlike an empty batch, this load must not complete at once: the loader has no request of its
    // own, but it still has one notification to wait for.
    EXPECT_EQ(secondWatch->completes, 0);
    ASSERT_TRUE(stepUntil([&] { return stand.heldCount("/icons/red.png") == 1; }));
    stand.release("/icons/red.png");
    ASSERT_TRUE(stepUntil([&] { return firstWatch->completes > 0 && secondWatch->completes > 0; }));
    EXPECT_EQ(stand.requestsFor("/icons/red.png").size(), 1u);
    EXPECT_EQ(second->get_pendingNotifications(), 0);
    // The shared cache is keyed by tag: the second loader finds the image under the first one's tag only.
    EXPECT_TRUE(sameRegion(*second->getBitmapData("one"), 0, 0, *red, 0, 0, 6, 4));
    EXPECT_TRUE(isPlaceholder(*second->getBitmapData("two")));
    EXPECT_EQ(AssetLoader::waitingLoaders.count("/icons/red.png"), 0u);

    // Once cached, the path is not queued at all.
    AssetLoaderPtr third;
    std::shared_ptr<Watch> thirdWatch;
    std::tie(third, thirdWatch) = make();
    // The tag is new, so it is the path and not the tag that shows the picture to be fetched
    // already.
    third->enqueue(std::string("/icons/red.png"), std::string("three"), true);
    EXPECT_TRUE(third->queue.empty());
    third->load();
    // With an empty queue and nothing to wait for, load behaves as for an empty batch and
    // completes inside the call.
    EXPECT_EQ(thirdWatch->completes, 1);
    EXPECT_EQ(stand.requestsFor("/icons/red.png").size(), 1u);
}

// The second loader waits for two things: its own request, counted in pendingRequests, and the
// notice about the shared path, counted in pendingNotifications. It may complete only when both
// are settled, whichever comes last.
TEST_F(AssetLoaderTest, AWaitingLoaderWithItsOwnImageCompletesAfterBoth)
{
    stand.hold("/icons/red.png");
    AssetLoaderPtr first;
    std::shared_ptr<Watch> firstWatch;
    std::tie(first, firstWatch) = make();
    AssetLoaderPtr second;
    std::shared_ptr<Watch> secondWatch;
    std::tie(second, secondWatch) = make();
    first->enqueue(std::string("/icons/red.png"), std::string("shared"), true);
    first->load();
    second->enqueue(std::string("/icons/red.png"), std::string("shared"), true);
    second->enqueue(std::string("/icons/blue.png"), std::string("own"));
    second->load();
    // From here its own picture is done and only the shared one is outstanding; the three frames
    // that follow would expose a completion that came too early.
    ASSERT_TRUE(stepUntil([&] { return second->pendingRequests == 0; }));
    for (int i = 0; i < 3; ++i) app->step(16);
    EXPECT_EQ(secondWatch->completes, 0) << "still waiting for the shared image";
    stand.release("/icons/red.png");
    ASSERT_TRUE(stepUntil([&] { return secondWatch->completes > 0; }));
    EXPECT_EQ(secondWatch->completes, 1);
    EXPECT_TRUE(second->hasBitmapData("own"));
    // Both loaders used the same tag here, so the second finds the shared picture under its own
    // tag, unlike in the test above.
    EXPECT_TRUE(second->hasBitmapData("shared"));
}

// Each attempt that fails dispatches LOAD_FAIL, and the first failure of a tag earns one retry:
// two requests, two failures, then LOAD_COMPLETE. Completion therefore means that the batch is
// over, not that its pictures arrived.
TEST_F(AssetLoaderTest, AFailedTagIsRetriedOncePerRun)
{
    testsupport::LogCapture logs;
    AssetLoaderPtr loader;
    std::shared_ptr<Watch> watch;
    std::tie(loader, watch) = make();
    loader->enqueue(std::string("/icons/missing.png"), std::string("gone"));
    loader->load();
    ASSERT_TRUE(stepUntil([&] { return watch->completes > 0; }));
    EXPECT_EQ(watch->failures, 2);
    EXPECT_EQ(stand.requestsFor("/icons/missing.png").size(), 2u);
    EXPECT_TRUE(logs.contains("retry:gone"));
    EXPECT_TRUE(logs.contains("failed to load asset:"));
    EXPECT_FALSE(loader->hasBitmapData("gone"));
    EXPECT_TRUE(isPlaceholder(*loader->getBitmapData("gone")));

    // Another loader, the same tag, another path: not retried.
    AssetLoaderPtr later;
    std::shared_ptr<Watch> laterWatch;
    std::tie(later, laterWatch) = make();
    later->enqueue(std::string("/icons/also-missing.png"), std::string("gone"));
    later->load();
    ASSERT_TRUE(stepUntil([&] { return laterWatch->completes > 0; }));
    // One failure and one request, against two of each above. The used-up retry is remembered
    // across loaders and by tag, so a new loader with a new path does not bring it back.
    EXPECT_EQ(laterWatch->failures, 1);
    EXPECT_EQ(stand.requestsFor("/icons/also-missing.png").size(), 1u);
}

// The host does have this file, so the transfer itself succeeds and the failure comes from
// decoding. It is counted and retried in the same way, which gives two failures before completion.
TEST_F(AssetLoaderTest, APictureThatDoesNotDecodeFailsLikeAMissingOne)
{
    testsupport::LogCapture logs;
    AssetLoaderPtr loader;
    std::shared_ptr<Watch> watch;
    std::tie(loader, watch) = make();
    loader->enqueue(std::string("/icons/broken.png"), std::string("b"));
    loader->load();
    ASSERT_TRUE(stepUntil([&] { return watch->completes > 0; }));
    EXPECT_EQ(watch->failures, 2);
    EXPECT_FALSE(loader->hasBitmapData("b"));
}

// A waiter sends no request, so it depends on the fetching loader to report the end of the path
// even when that end is a failure. Without that notice its batch would never complete.
TEST_F(AssetLoaderTest, WaitersAreReleasedWhenASharedPathFailsForGood)
{
    stand.hold("/icons/missing.png");
    AssetLoaderPtr fetcher;
    std::shared_ptr<Watch> fetcherWatch;
    std::tie(fetcher, fetcherWatch) = make();
    AssetLoaderPtr waiter;
    std::shared_ptr<Watch> waiterWatch;
    std::tie(waiter, waiterWatch) = make();
    fetcher->enqueue(std::string("/icons/missing.png"), std::string("m"), true);
    fetcher->load();
    waiter->enqueue(std::string("/icons/missing.png"), std::string("m"), true);
    waiter->load();
    ASSERT_TRUE(stepUntil([&] { return stand.heldCount("/icons/missing.png") == 1; }));
    stand.release("/icons/missing.png");
    ASSERT_TRUE(stepUntil([&] { return fetcherWatch->completes > 0 && waiterWatch->completes > 0; }));
    EXPECT_EQ(fetcherWatch->failures, 2);
    // The waiter is told that the wait is over, not that there is a picture, so its lookup falls
    // back to the placeholder.
    EXPECT_TRUE(isPlaceholder(*waiter->getBitmapData("m")));
    EXPECT_EQ(AssetLoader::waitingLoaders.count("/icons/missing.png"), 0u);

    // A later loader asks for the path itself (and, its tag spent, without a retry).
    stand.serveFile("/icons/missing.png", png(*blue));
    AssetLoaderPtr later;
    std::shared_ptr<Watch> laterWatch;
    std::tie(later, laterWatch) = make();
    later->enqueue(std::string("/icons/missing.png"), std::string("m2"), true);
    later->load();
    ASSERT_TRUE(stepUntil([&] { return laterWatch->completes > 0; }));
    // Two attempts by the first loader and one by this one make three; the waiter added none. The
    // earlier failure is not kept as a result for the path, so the picture served since then is
    // found.
    EXPECT_EQ(stand.requestsFor("/icons/missing.png").size(), 3u);
    EXPECT_TRUE(sameRegion(*later->getBitmapData("m2"), 0, 0, *blue, 0, 0, 5, 5));
}

// The path is worked out when the picture is queued, and a retry must not add the prefix a second
// time. The test compares the two requests with each other and does not fix what the prefixed path
// looks like.
TEST_F(AssetLoaderTest, ARetryKeepsTheLocalPrefixItWasQueuedWith)
{
    // Replaces the fixture's configuration before make(), so that the loader starts from a base
    // URL with a path part of its own.
    loadConfig(stand.baseURL() + "/base/");
    AssetLoaderPtr loader;
    std::shared_ptr<Watch> watch;
    std::tie(loader, watch) = make();
    loader->local = true;
    loader->enqueue(std::string("/icons/nothing.png"), std::string("n"));
    loader->load();
    ASSERT_TRUE(stepUntil([&] { return watch->completes > 0; }));
    auto sent = stand.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].path, sent[1].path) << "the retry asks for the same path";
}

// In an exported game enqueue takes the picture straight from the package. Nothing enters the
// queue, so load has no reply to wait for and completes before it returns.
TEST_F(AssetLoaderTest, PackagedImagesAnswerInsideLoad)
{
    app::Builder::bundled = true;
    package.image("/icons/packaged.png", png(*blue));
    package.install();
    AssetLoaderPtr loader;
    std::shared_ptr<Watch> watch;
    std::tie(loader, watch) = make();
    loader->enqueue(std::string("/icons/packaged.png"), std::string("p"), true);
    EXPECT_TRUE(loader->queue.empty());
    loader->load();
    EXPECT_EQ(watch->completes, 1);
    EXPECT_TRUE(sameRegion(*loader->getBitmapData("p"), 0, 0, *blue, 0, 0, 5, 5));
    EXPECT_EQ(AssetLoader::cachedAssets.count("p"), 0u) << "the shared cache is not touched";
    // A path without a packaged copy goes to the host.
    loader->enqueue(std::string("/icons/red.png"), std::string("r"));
    loader->load();
    // The same loader runs a second batch and the Watch keeps counting, so the end of this batch
    // shows as 2 and not 1.
    ASSERT_TRUE(stepUntil([&] { return watch->completes == 2; }));
    EXPECT_EQ(stand.requests().size(), 1u);
    EXPECT_EQ(stand.requests()[0].path, "/icons/red.png");
}

// Cleanup comes while one picture is held at the host and another has arrived. It has to release
// the waiter, drop what was loaded and make the late reply harmless.
TEST_F(AssetLoaderTest, AfterCleanupNothingIsStoredOrDispatched)
{
    stand.hold("/icons/red.png");
    AssetLoaderPtr loader;
    std::shared_ptr<Watch> watch;
    std::tie(loader, watch) = make();
    AssetLoaderPtr waiter;
    std::shared_ptr<Watch> waiterWatch;
    std::tie(waiter, waiterWatch) = make();
    loader->enqueue(std::string("/icons/red.png"), std::string("r"), true);
    loader->enqueue(std::string("/icons/blue.png"), std::string("b"));
    loader->load();
    waiter->enqueue(std::string("/icons/red.png"), std::string("r"), true);
    waiter->load();
    // Two pictures were requested, so pendingRequests at 1 with the red one held means that the
    // blue one is already in.
    ASSERT_TRUE(stepUntil([&] { return stand.heldCount("/icons/red.png") == 1 && loader->pendingRequests == 1; }));
    loader->cleanup();
    // No frame is stepped after cleanup, so the waiter must have been told inside that call.
    EXPECT_EQ(waiterWatch->completes, 1) << "released: the shared path will not come";
    EXPECT_EQ(AssetLoader::waitingLoaders.count("/icons/red.png"), 0u);
    stand.release("/icons/red.png");
    // The transfer has to end first, and the frames after it let a late reply reach the main loop.
    // Only then do the zero counts below show that it was ignored.
    ASSERT_TRUE(stepUntil([] { return platform::net::HttpWorker::instance().activeTransfers() == 0; }));
    for (int i = 0; i < 3; ++i) app->step(16);
    EXPECT_EQ(watch->completes, 0);
    // The blue picture had arrived before cleanup, so an empty map shows that cleanup also drops
    // finished pictures.
    EXPECT_TRUE(loader->loaded.empty());
    EXPECT_EQ(AssetLoader::cachedAssets.count("r"), 0u);
    testsupport::LogCapture logs;
    loader->enqueue(std::string("/icons/red.png"));
    EXPECT_TRUE(logs.contains("was cleaned up"));
}

// Nobody calls cleanup here. The last reference held by the test goes at the end of the inner
// block, and destroying the loader must release its waiters, which also means that a request in
// flight may not keep the loader alive.
TEST_F(AssetLoaderTest, ADroppedLoaderReleasesItsWaiters)
{
    stand.hold("/icons/red.png");
    AssetLoaderPtr waiter;
    std::shared_ptr<Watch> waiterWatch;
    std::tie(waiter, waiterWatch) = make();
    {
        AssetLoaderPtr loader;
        std::shared_ptr<Watch> watch;
        std::tie(loader, watch) = make();
        loader->enqueue(std::string("/icons/red.png"), std::string("r"), true);
        loader->load();
        waiter->enqueue(std::string("/icons/red.png"), std::string("r"), true);
        waiter->load();
    }
    EXPECT_EQ(waiterWatch->completes, 1);
    stand.release("/icons/red.png");
}

// A tag alone is not enough to queue a picture: a null path is logged and leaves the queue as it
// was.
TEST_F(AssetLoaderTest, NullPathsAreRefused)
{
    testsupport::LogCapture logs;
    AssetLoaderPtr loader;
    std::shared_ptr<Watch> watch;
    std::tie(loader, watch) = make();
    loader->enqueue(std::nullopt, std::string("x"));
    EXPECT_TRUE(logs.contains("cannot load a null url"));
    EXPECT_TRUE(loader->queue.empty());
}

} // namespace
