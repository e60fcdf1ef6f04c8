/*
 * Queues image requests, sends them together and keeps the batch open until nothing is queued, in
 * flight or awaited from another loader. enqueue settles what it can from the shared cache or the
 * package, joins the waiting list of a path already asked for, or queues a request. load drains
 * the queue through onAssetLoad, to which finished and failed requests also return, and
 * testComplete holds the condition for completion. The static maps tie the loaders together: a
 * finished shared request can complete other loaders, whose listeners may release this one, so
 * _released is tested again after such calls.
 */
#include "assets/AssetLoader.h"

#include "app/Builder.h"
#include "app/Config.h"
#include "platform/app/Clock.h"
#include "platform/app/LoopQueue.h"
#include "platform/assets/Assets.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/events/SecurityErrorEvent.h"
#include "platform/net/LoaderInfo.h"
#include "platform/runtime/Log.h"
#include "server/RESTClient.h"

#include <algorithm>

namespace assets {

using platform::display::BitmapData;
using platform::display::BitmapDataPtr;
using platform::events::Event;
using platform::events::IOErrorEvent;
using platform::events::SecurityErrorEvent;

// The handlers call shared_from_this, which needs an owning shared_ptr; a loader built on the
// stack would throw on its first load.
std::shared_ptr<AssetLoader> AssetLoader::create(bool addUrlStamp)
{
    return std::make_shared<AssetLoader>(addUrlStamp);
}

AssetLoader::AssetLoader(bool stamp) : addUrlStamp(stamp)
{
    baseURL = app::Config::getKey(app::Config::ASSETS).value_or("");
}

AssetLoader::~AssetLoader()
{
    // Loaders waiting on a shared path this one was to fetch would wait for ever.
    for (const auto& request : queue)
        if (request->cache) releaseWaiting(request->url);
    for (const auto& request : _inFlight)
        if (request->cache) releaseWaiting(request->url);
}

void AssetLoader::resetShared()
{
    cachedAssets.clear();
    cachedUrls.clear();
    failures.clear();
    waitingLoaders.clear();
}

void AssetLoader::enqueue(const std::optional<std::string>& url, const std::optional<std::string>& tag, bool cache,
                          bool retry)
{
    complete = false;
    if (!url) {
        QLOG("cannot load a null url");
        return;
    }
    if (_released) {
        QLOG("ERROR: image loader was cleaned up; not queueing ", *url);
        return;
    }
    // A retry queues the path as it was queued, prefix included.
    std::string path = local && !retry ? "." + *url : *url;
    if (cache && cachedUrls.count(path)) return;
    // Without a tag the image is filed under the path, prefix included: with local set, "/a.png"
    // is stored and looked up as "./a.png".
    const std::string name = tag.value_or(path);

    // A packaged copy goes into this loader's own images even with the cache flag set, so it needs
    // neither a request nor a waiting entry. One that exists but does not decode falls through to
    // a normal request.
    if (app::Builder::bundled) {
        const std::string packaged = server::RESTClient::packagedName(path, ".png");
        if (platform::assets::Assets::exists(packaged, platform::assets::AssetType::IMAGE)) {
            if (BitmapDataPtr bitmap = platform::assets::Assets::getBitmapData(packaged)) {
                loaded[name] = bitmap;
                return;
            }
            QLOG("ERROR: packaged image ", packaged, " for ", path, " does not decode; loading it from the host");
        }
    }
    // The first loader to queue a shared path leaves an empty list below; later ones find that
    // list, join it and count one more notification instead of asking again. A retry skips this,
    // because the list from its first attempt still stands and the loader would end up waiting for
    // itself.
    if (!retry && cache) {
        auto waiting = waitingLoaders.find(path);
        if (waiting != waitingLoaders.end()) {
            waiting->second.push_back(std::static_pointer_cast<AssetLoader>(shared_from_this()));
            set_pendingNotifications(_pendingNotifications + 1);
            return;
        }
    }
    auto request = QuarvelLoader::create(path, name, cache);
    listen(request);
    queue.push_back(request);
    if (!retry && cache) waitingLoaders[path] = {};
}

void AssetLoader::listen(const QuarvelLoaderPtr& request)
{
    auto& info = *request->contentLoaderInfo();
    info.addEventListener(Event::COMPLETE, this, &AssetLoader::onLoadComplete);
    info.addEventListener(IOErrorEvent::IO_ERROR, this, &AssetLoader::onAssetFail);
    info.addEventListener(SecurityErrorEvent::SECURITY_ERROR, this, &AssetLoader::onAssetFail);
}

void AssetLoader::unlisten(const QuarvelLoaderPtr& request)
{
    auto& info = *request->contentLoaderInfo();
    info.removeEventListener(Event::COMPLETE, this, &AssetLoader::onLoadComplete);
    info.removeEventListener(IOErrorEvent::IO_ERROR, this, &AssetLoader::onAssetFail);
    info.removeEventListener(SecurityErrorEvent::SECURITY_ERROR, this, &AssetLoader::onAssetFail);
}

void AssetLoader::load()
{
    complete = false;
    onAssetLoad(nullptr);
}

// Finds the event's loader by address among the requests in flight and hands over ownership, which
// keeps the request alive for the rest of the handler. Null means the request was already dealt
// with, and the handlers then leave the counters alone.
QuarvelLoaderPtr AssetLoader::takeInFlight(Event& event)
{
    auto* info = event.currentTargetAs<platform::net::LoaderInfo>();
    auto* loader = info ? info->loader() : nullptr;
    auto it = std::find_if(_inFlight.begin(), _inFlight.end(),
                           [loader](const QuarvelLoaderPtr& r) { return r.get() == loader; });
    if (it == _inFlight.end()) return nullptr;
    QuarvelLoaderPtr request = *it;
    _inFlight.erase(it);
    unlisten(request);
    return request;
}

void AssetLoader::onAssetLoad(Event* event)
{
    if (_released) return;
    // A listener of this loader's completion may drop the last outside reference to it.
    auto keep = shared_from_this();
    if (event) {
        QuarvelLoaderPtr request = takeInFlight(*event);
        if (!request) return;
        --pendingRequests;
        const auto& content = request->content();
        BitmapDataPtr bitmap = content ? content->bitmapData() : nullptr;
        // The path and image are stored before the waiting loaders are released, because a release
        // can complete them on the spot and their listeners may read the image at once. The bitmap
        // is null when the content holds none; lookups treat such an entry as absent.
        if (request->cache) {
            cachedUrls[request->url] = true;
            cachedAssets[request->tag] = bitmap;
            releaseWaiting(request->url);
            if (_released) return;
        } else {
            loaded[request->tag] = bitmap;
        }
    }
    while (!queue.empty()) {
        QuarvelLoaderPtr request = queue.front();
        queue.erase(queue.begin());
        if (cachedUrls.count(request->url)) {
            // Another loader brought the shared image in meanwhile.
            unlisten(request);
            onAssetLoad(nullptr);
            return;
        }
        startRequest(request);
        if (_released) return;
    }
    testComplete();
}

// The stamp wins over the version: with addUrlStamp off and assetVersion 3, "a.png" is requested
// as baseURL + "a.png?v=3". The in-flight entry is made before load is called, because the
// handlers ignore a request they cannot find there.
void AssetLoader::startRequest(const QuarvelLoaderPtr& request)
{
    std::string url = baseURL + request->url;
    if (addUrlStamp)
        url += "?stamp=" + std::to_string(platform::app::Clock::wallTimeMs());
    else if (assetVersion > 0)
        url += "?v=" + std::to_string(assetVersion);
    ++pendingRequests;
    _inFlight.push_back(request);
    if (!request->load(platform::net::URLRequest(url), &loaderContext)) {
        // An address that cannot be fetched fails like a request the host refused, a loop iteration later.
        QLOG("ERROR: cannot request image ", request->url);
        // Weak pointers let the loader or the request go before the posted call runs; the call
        // then does nothing.
        std::weak_ptr<AssetLoader> weak = std::static_pointer_cast<AssetLoader>(shared_from_this());
        std::weak_ptr<QuarvelLoader> weakRequest = request;
        platform::app::LoopQueue::post([weak, weakRequest] {
            auto self = weak.lock();
            auto pending = weakRequest.lock();
            if (!self || !pending) return;
            IOErrorEvent failed(IOErrorEvent::IO_ERROR, false, false, "the request was refused");
            pending->contentLoaderInfo()->dispatchEvent(failed);
        });
    }
}

void AssetLoader::onAssetFail(Event& event)
{
    if (_released) return;
    auto keep = shared_from_this();
    QuarvelLoaderPtr request = takeInFlight(event);
    if (!request) return;
    QLOG("failed to load asset:", event.toString());
    // The failed request still counts as pending while listeners hear of it and the retry is
    // queued, so the batch cannot complete in between. The count drops just before onAssetLoad,
    // which sends the retry or tests for completion.
    Event failure(LOAD_FAIL);
    dispatchEvent(failure);
    if (_released) return;
    if (!failures.count(request->tag)) {
        QLOG("retry:", request->tag);
        enqueue(request->url, request->tag, request->cache, true);
        failures[request->tag] = true;
    } else if (request->cache) {
        // Failed for good: whoever waits for the shared path completes with the placeholder, and a later loader
        // asks for the path itself.
        releaseWaiting(request->url);
        if (_released) return;
    }
    --pendingRequests;
    onAssetLoad(nullptr);
}

void AssetLoader::releaseWaiting(const std::string& url)
{
    auto waiting = waitingLoaders.find(url);
    if (waiting == waitingLoaders.end()) return;
    // The list is moved out and its entry erased before anyone is notified, since a notified
    // loader may complete and its listener may queue the same path again. The last to join is told
    // first, and a loader that has died is skipped.
    std::vector<std::weak_ptr<AssetLoader>> loaders = std::move(waiting->second);
    waitingLoaders.erase(waiting);
    for (auto it = loaders.rbegin(); it != loaders.rend(); ++it) {
        if (auto loader = it->lock()) loader->set_pendingNotifications(loader->_pendingNotifications - 1);
    }
}

int AssetLoader::set_pendingNotifications(int value)
{
    _pendingNotifications = value;
    if (value < 1) testComplete();
    return value;
}

void AssetLoader::testComplete()
{
    if (_released || !queue.empty() || pendingRequests >= 1 || _pendingNotifications >= 1) return;
    // Set before the event goes out, so that a listener queueing a further batch, which clears the
    // flag, does not have it set again afterwards.
    complete = true;
    auto keep = shared_from_this();
    Event done(LOAD_COMPLETE);
    dispatchEvent(done);
}

BitmapDataPtr AssetLoader::getBitmapData(const std::string& tag) const
{
    auto own = loaded.find(tag);
    if (own != loaded.end() && own->second) return own->second;
    auto shared = cachedAssets.find(tag);
    if (shared != cachedAssets.end() && shared->second) return shared->second;
    QLOG("null bitmap found for tag:", tag);
    return BitmapData::create(32, 32, false, 0xFFFF0000);
}

bool AssetLoader::hasBitmapData(const std::string& tag) const
{
    auto own = loaded.find(tag);
    if (own != loaded.end() && own->second) return true;
    auto shared = cachedAssets.find(tag);
    return shared != cachedAssets.end() && shared->second;
}

void AssetLoader::cleanup()
{
    if (_released) return;
    // The flag is set and both lists are emptied before any release, because releaseWaiting can
    // run other loaders' listeners and those may call back into this one. The destructor then
    // finds nothing left to release.
    _released = true;
    std::vector<QuarvelLoaderPtr> dropped = std::move(_inFlight);
    dropped.insert(dropped.end(), queue.begin(), queue.end());
    _inFlight.clear();
    queue.clear();
    loaded.clear();
    for (const auto& request : dropped) {
        unlisten(request);
        if (request->cache) releaseWaiting(request->url);
    }
}

} // namespace assets
