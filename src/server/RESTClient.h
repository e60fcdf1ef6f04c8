#pragma once
// The one way the program talks to the service's REST interface. A client is made for one controller (and a
// record id where the request concerns one record); the caller listens for "RESTClientSuccess" and
// "RESTClientFailure" and calls invoke with an action, parameters and an optional POST body. In an exported
// game (Builder::bundled) a packaged copy of the reply answers inside invoke, without the network.
//
// Failure records: {"msg": "Bad JSON from REST service"} (a reply that is not JSON), {"msg": "IO Error",
// "json": the failed request's JSON body or null}, {"msg": "Security Error"} (HTTP 403).
//
// The user's token travels in every query and is never logged: log lines show URLs without their query, form
// variables are not logged, and replies of the "users" and "rtc" controllers (tokens, connection credentials)
// are never written out. A client keeps itself alive while a request of its own is in flight, so a caller may
// drop it after invoke; after cleanup no late reply reaches anybody.

#include "platform/events/EventDispatcher.h"
#include "platform/net/URLLoader.h"
#include "platform/runtime/Json.h"
#include "server/PostData.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::events {
class HTTPStatusEvent;
class IOErrorEvent;
class SecurityErrorEvent;
} // namespace platform::events

namespace server {

class RESTClient : public platform::events::EventDispatcher {
public:
    using Value = platform::runtime::Json::Value;

    // The client with its loader and the loader's four listeners.
    static std::shared_ptr<RESTClient> create(const std::string& controller, int id = 0);
    RESTClient(std::string controller, int id);
    ~RESTClient() override;

    // The request URL for `action` and the current params: servicesURL + "/" + controller, "/" + action when
    // there is one, "/" + id when it is 1 or more; then a number or text parameter, URL-encoded, or the query
    // of a record's fields (controller[field]=value), and always "auth_token=" + the user's token ("null"
    // while nobody is signed in).
    std::string URL(const std::string& action = "") const;

    // Sends one request (or answers it from the package). `parameters` is null, a number, a text or a record
    // whose fields go out in their order; `url` replaces the generated address (the packaged copy is still
    // looked up by the generated one). Always true.
    bool invoke(const std::string& action = "", Value parameters = nullptr,
                const std::optional<std::string>& url = std::nullopt, const PostDataPtr& postData = nullptr);

    // Drops the loader and its listeners (a request in flight then answers nobody) and the params. The
    // callers' listeners on the client stay.
    void cleanup();

    // "assets/" + MD5 of `source` (lower-case hex) + `suffix`: the name of a packaged copy of a service reply
    // (".json"), an image (".png") or a sound (".mp3.ogg"). Looked up only in an exported game.
    static std::string packagedName(std::string_view source, std::string_view suffix);
    // The text a query value is sent as before encoding: texts unchanged, integers in decimal, integral
    // floating values without a fraction, others in the 15-digit form, booleans "true" / "false", null "null".
    static std::string valueText(const Value& value);

    // The resource: first path segment after the service base.
    std::string controller;
    // The address of the last request sent over the network (error logs show it without its query).
    std::string lastInvokedURL;
    // Log reply texts (never for the "users" and "rtc" controllers).
    bool verbose = true;
    platform::net::URLLoaderPtr loader;
    // The parameters of the current request; the empty text until the first invoke, null after cleanup.
    Value params = "";
    // The record id; below 1 there is none.
    int id = 0;

private:
    void httpStatusHandler(platform::events::HTTPStatusEvent& event);
    void responseHandler(platform::events::Event& event);
    void ioErrorHandler(platform::events::IOErrorEvent& event);
    void securityErrorHandler(platform::events::SecurityErrorEvent& event);

    void attachLoader();
    void detachLoader();
    // Whether reply texts of this controller may appear in the log.
    bool mayLogReplies() const;
    void dispatchResult(const std::string& type, Value response);
    void requestSent();
    void requestAnswered();

    // Requests sent over the network and not answered yet; while above 0 the client holds itself.
    int _inFlight = 0;
    std::shared_ptr<RESTClient> _keepAlive;
};

using RESTClientPtr = std::shared_ptr<RESTClient>;

} // namespace server
