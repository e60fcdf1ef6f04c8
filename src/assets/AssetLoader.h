#pragma once
// Fetches a batch of images from the asset host and hands them out by tag once the whole batch is in
// ("loadComplete"; "loadFailure" on every failed request). A request queued with the cache flag puts its image
// into a cache shared by every loader: one request per path is in flight, and later loaders wait for it. In an
// exported game an image is taken from the package when a packaged copy of its path exists.
//
// Completion may come inside load() (everything packaged, cached or nothing queued) or inside another loader's
// handling (a shared image arrived), so the listener goes in first. A failed tag is retried once per run. After
// cleanup nothing is stored, started, retried or dispatched, and loaders waiting on this one's shared paths are
// released (as on a final failure). Hold it by shared_ptr (create).

#include "assets/QuarvelLoader.h"
#include "platform/display/BitmapData.h"
#include "platform/events/EventDispatcher.h"
#include "platform/net/LoaderContext.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace assets {

class AssetLoader : public platform::events::EventDispatcher {
public:
    static inline const std::string LOAD_COMPLETE = "loadComplete";
    static inline const std::string LOAD_FAIL = "loadFailure";

    // baseURL from the configuration key "assetURL" (empty when absent).
    static std::shared_ptr<AssetLoader> create(bool addUrlStamp = false);
    explicit AssetLoader(bool addUrlStamp);
    ~AssetLoader() override;

    // Queues one image path under a tag (the path when none). `retry` is the loader's own re-queueing.
    void enqueue(const std::optional<std::string>& url, const std::optional<std::string>& tag = std::nullopt,
                 bool cache = false, bool retry = false);
    // Starts every queued request at once.
    void load();
    // The image of a tag: this loader's own, else the shared cache's, else (logged) a new opaque red 32 x 32.
    platform::display::BitmapDataPtr getBitmapData(const std::string& tag) const;
    // Whether a tag has an image (getBitmapData never answers absent).
    bool hasBitmapData(const std::string& tag) const;
    // Drops the queue, the images and the requests in flight.
    void cleanup();

    int get_pendingNotifications() const { return _pendingNotifications; }
    // Stores the count; below 1, with nothing queued or in flight, the batch completes.
    int set_pendingNotifications(int value);

    // A request finished (event), or the queue is to be (re)started (none).
    void onAssetLoad(platform::events::Event* event);
    void onAssetFail(platform::events::Event& event);

    bool complete = false;
    std::vector<QuarvelLoaderPtr> queue;
    std::string baseURL;
    std::map<std::string, platform::display::BitmapDataPtr> loaded;
    bool addUrlStamp = false;
    // Above 0 (and without the stamp): "?v=" + assetVersion on every request.
    int assetVersion = 0;
    int pendingRequests = 0;
    // Prefix "." to every queued path.
    bool local = false;

    // Shared by every loader for the whole run.
    static inline std::map<std::string, platform::display::BitmapDataPtr> cachedAssets;
    static inline std::map<std::string, bool> cachedUrls;
    static inline std::map<std::string, bool> failures;
    static inline std::map<std::string, std::vector<std::weak_ptr<AssetLoader>>> waitingLoaders;
    static inline const platform::net::LoaderContext loaderContext{true};

    // Forgets the shared maps (tests).
    static void resetShared();

private:
    void onLoadComplete(platform::events::Event& event) { onAssetLoad(&event); }
    void listen(const QuarvelLoaderPtr& request);
    void unlisten(const QuarvelLoaderPtr& request);
    QuarvelLoaderPtr takeInFlight(platform::events::Event& event);
    void startRequest(const QuarvelLoaderPtr& request);
    void testComplete();
    // Releases the loaders waiting on a shared path and drops its entry, so a later loader fetches it itself.
    static void releaseWaiting(const std::string& url);

    int _pendingNotifications = 0;
    // Requests started and not finished; they live as long as they are here.
    std::vector<QuarvelLoaderPtr> _inFlight;
    bool _released = false;
};

using AssetLoaderPtr = std::shared_ptr<AssetLoader>;

} // namespace assets
