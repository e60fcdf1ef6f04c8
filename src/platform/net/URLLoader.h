#pragma once
// Loads one URL asynchronously over the network worker. Per request, on the loop thread and never inside
// load(): "progress" while data arrives, then "httpStatus", then exactly one of "complete" (status below 400),
// "securityError" (403) or "ioError" (any other error status, or no reply at all). The reply body is in data()
// when that event goes out, also for a failed request (null when it had no body). Several loads may overlap;
// each completion sets data() to its own reply. A loader that is dropped while a transfer runs is simply
// never called: the transfer finishes inside the worker.

#include "platform/events/EventDispatcher.h"
#include "platform/net/URLRequest.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::net {

struct HttpResult;

class URLLoader : public platform::events::EventDispatcher {
public:
    // Error ids carried by the error events.
    static constexpr int STREAM_ERROR_ID = 2032;
    static constexpr int SECURITY_ERROR_ID = 2048;

    // A loader must be held by a shared_ptr for load() to deliver its events.
    static std::shared_ptr<URLLoader> create() { return std::make_shared<URLLoader>(); }
    URLLoader() = default;

    // Starts the transfer; false when it is refused: an address that is not http or https, a method other
    // than GET and POST, or a loader not held by a shared_ptr. A refusal is logged (the text names the URL
    // without its query) and nothing follows; callers that must tell the user check the result.
    bool load(const URLRequest& request);

    // The reply of the last finished request; nullopt before any and after a failure without a body.
    const std::optional<std::string>& data() const { return _data; }
    double bytesLoaded() const { return _bytesLoaded; }
    double bytesTotal() const { return _bytesTotal; }
    // Requests started on this loader and not delivered yet.
    int pendingLoads() const { return _pending; }

    // Checks an address the way load() does; throws platform::runtime::Error when it cannot be fetched (inside
    // the layer, under a runtime::Refusal guard).
    static void checkURL(const std::string& url);

private:
    void start(const URLRequest& request);
    void deliver(const std::string& url, const HttpResult& result);

    std::optional<std::string> _data;
    double _bytesLoaded = 0;
    double _bytesTotal = 0;
    int _pending = 0;
};

using URLLoaderPtr = std::shared_ptr<URLLoader>;

} // namespace platform::net
