/*
 * Runs HTTP requests through HttpWorker and turns each result into events on the loader. load()
 * wraps start(), which throws on a bad address, method or ownership before anything is sent; the
 * guard turns that into a false result. Once a transfer runs, its callbacks hold the loader
 * weakly, update the byte counts and data, and dispatch to listeners. deliver() ends each request,
 * and its order matters: state is written first, then the status event goes out, then the final
 * event.
 */
#include "platform/net/URLLoader.h"

#include "platform/events/HTTPStatusEvent.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/events/ProgressEvent.h"
#include "platform/events/SecurityErrorEvent.h"
#include "platform/net/HttpWorker.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Refusal.h"

#include <algorithm>
#include <cctype>

namespace platform::net {

using platform::events::Event;

namespace {

bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

} // namespace

void URLLoader::checkURL(const std::string& url)
{
    size_t rest = 0;
    if (startsWithNoCase(url, "http://"))
        rest = 7;
    else if (startsWithNoCase(url, "https://"))
        rest = 8;
    else
        throw platform::runtime::Error("Error #2032: Stream Error. Unsupported URL: " + URLRequest::withoutQuery(url));
    size_t hostEnd = url.find_first_of("/?#", rest);
    std::string host = url.substr(rest, hostEnd == std::string::npos ? std::string::npos : hostEnd - rest);
    bool control =
        std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F || c == ' '; });
    if (host.empty() || control)
        throw platform::runtime::Error("Error #2032: Stream Error. Invalid URL: " + URLRequest::withoutQuery(url));
}

bool URLLoader::load(const URLRequest& request)
{
    return runtime::Refusal::guard([&] { start(request); });
}

void URLLoader::start(const URLRequest& request)
{
    checkURL(request.url());
    const std::string& method = request.method();
    if (method != URLRequestMethod::GET && method != URLRequestMethod::POST)
        throw platform::runtime::Error("Error #2032: Stream Error. Unsupported method \"" + method +
                                       "\" for URL: " + URLRequest::withoutQuery(request.url()));
    // weak_from_this() gives an empty pointer when no shared_ptr owns the loader; the cast brings
    // the base pointer back to URLLoader.
    auto self = std::dynamic_pointer_cast<URLLoader>(weak_from_this().lock());
    if (!self)
        throw platform::runtime::Error("URLLoader::load needs a loader held by std::shared_ptr (URLLoader::create)");

    // From here nothing is refused, so a rejected request never touches _pending.
    HttpRequest http;
    http.url = request.url();
    if (method == URLRequestMethod::POST) {
        http.post = true;
        http.body = request.bodyBytes();
        http.contentType = request.contentType();
    } else if (request.hasData()) {
        // A GET carries its variables in the query.
        std::string query = request.bodyBytes();
        if (!query.empty()) http.url += (http.url.find('?') == std::string::npos ? "?" : "&") + query;
    }

    // A strong pointer in the callbacks would keep a dropped loader alive until its transfer
    // ended.
    std::weak_ptr<URLLoader> weak = self;
    ++_pending;
    HttpWorker::instance().start(
        std::move(http),
        [weak](uint64_t loaded, uint64_t total) {
            auto loader = weak.lock();
            if (!loader) return;
            loader->_bytesLoaded = static_cast<double>(loaded);
            loader->_bytesTotal = static_cast<double>(total);
            platform::events::ProgressEvent event(platform::events::ProgressEvent::PROGRESS, false, false,
                                                  loader->_bytesLoaded, loader->_bytesTotal);
            loader->dispatchEvent(event);
        },
        [weak, url = request.url()](const HttpResult& result) {
            // The locked pointer also keeps the loader alive through deliver() if a listener drops
            // the last outside reference.
            auto loader = weak.lock();
            if (!loader) return;
            loader->deliver(url, result);
        });
}

void URLLoader::deliver(const std::string& url, const HttpResult& result)
{
    // Counted down before any event, so a listener that reads pendingLoads() no longer sees this
    // request.
    --_pending;
    std::string shownURL = URLRequest::withoutQuery(url);
    if (result.transportOk) {
        _data = result.body;
        _bytesLoaded = static_cast<double>(result.body.size());
        // The total never stays below what arrived: a total of 0 with a 500-byte body becomes 500.
        if (_bytesTotal < _bytesLoaded) _bytesTotal = _bytesLoaded;
    } else {
        _data.reset();
    }

    // Sent even when the transport failed, with whatever status the result holds.
    platform::events::HTTPStatusEvent status(platform::events::HTTPStatusEvent::HTTP_STATUS, false, false,
                                             result.status);
    dispatchEvent(status);

    if (!result.transportOk) {
        platform::events::IOErrorEvent event(
            platform::events::IOErrorEvent::IO_ERROR, false, false,
            "Error #2032: Stream Error. URL: " + shownURL + " (" + result.errorText + ")", STREAM_ERROR_ID);
        dispatchEvent(event);
        return;
    }
    if (result.status < 400) {
        Event event(Event::COMPLETE);
        dispatchEvent(event);
        return;
    }
    // A failed request keeps its reply body (the service explains errors in it); no body reads as null.
    if (result.body.empty()) _data.reset();
    // 403 is split off from the other error statuses so that listeners can tell a denial from a
    // stream error.
    if (result.status == 403) {
        platform::events::SecurityErrorEvent event(
            platform::events::SecurityErrorEvent::SECURITY_ERROR, false, false,
            "Error #2048: Security sandbox violation: HTTP status 403 for URL: " + shownURL, SECURITY_ERROR_ID);
        dispatchEvent(event);
        return;
    }
    platform::events::IOErrorEvent event(platform::events::IOErrorEvent::IO_ERROR, false, false,
                                         "Error #2032: Stream Error. HTTP status " + std::to_string(result.status) +
                                             " for URL: " + shownURL,
                                         STREAM_ERROR_ID);
    dispatchEvent(event);
}

} // namespace platform::net
