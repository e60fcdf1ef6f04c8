/*
 * Turns an action and parameters into a request URL, sends it through one loader and reports the
 * outcome as a RESTClientEvent. invoke either dispatches the result at once, from a packaged reply
 * or a refused load, or counts the request as in flight and returns. The loader's handlers later
 * count it off, parse the text and dispatch SUCCESS or FAILURE. While the count is above 0 the
 * client holds a shared pointer to itself, so it must be owned by a shared_ptr. After cleanup it
 * sends nothing more, since only create attaches a loader.
 */
#include "server/RESTClient.h"

#include "app/Builder.h"
#include "app/Config.h"
#include "game/IWorld.h"
#include "model/User.h"
#include "platform/assets/Assets.h"
#include "platform/events/HTTPStatusEvent.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/events/SecurityErrorEvent.h"
#include "platform/net/URLRequest.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Md5.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/runtime/RuntimeContext.h"
#include "platform/runtime/UrlEncoding.h"
#include "server/RESTClientEvent.h"

#include <cmath>
#include <vector>

namespace server {

using platform::events::Event;
using platform::events::HTTPStatusEvent;
using platform::events::IOErrorEvent;
using platform::events::Listener;
using platform::events::SecurityErrorEvent;
using platform::net::URLRequest;
using platform::runtime::Json;
using platform::runtime::UrlEncoding;

namespace {

// The signed-in user's token as the query carries it: "null" while there is no world, user or token.
std::string currentToken()
{
    auto* world = game::IWorld::get_current();
    if (!world || !world->user || !world->user->authToken) return "null";
    return *world->user->authToken;
}

// The clients holding themselves while their requests are out. When the run ends no answer can come any more,
// so each is cleaned up, which lets it go.
std::vector<std::weak_ptr<RESTClient>>& clientsWaitingForAnswers()
{
    static std::vector<std::weak_ptr<RESTClient>> clients;
    // A static initializer runs once, so the reset hook is registered a single time however many
    // clients send requests.
    static const bool hooked = [] {
        platform::runtime::RuntimeContext::addResetHook([] {
            // The list is emptied before the first cleanup runs, so a client that registers
            // meanwhile goes into the fresh list and does not disturb the loop.
            auto waiting = std::move(clients);
            clients.clear();
            for (const auto& entry : waiting)
                if (auto client = entry.lock()) client->cleanup();
        });
        return true;
    }();
    (void)hooked;
    return clients;
}

Json::Value failure(const std::string& msg)
{
    Json::Value record = Json::Value::object();
    record["msg"] = msg;
    return record;
}

} // namespace

std::shared_ptr<RESTClient> RESTClient::create(const std::string& controller, int id)
{
    // A client made with the constructor alone has no loader, and its invoke sends nothing over
    // the network.
    auto client = std::make_shared<RESTClient>(controller, id);
    client->attachLoader();
    QLOG("new RESTClient: ", controller, "/", id);
    return client;
}

RESTClient::RESTClient(std::string controllerName, int recordId) : controller(std::move(controllerName)), id(recordId)
{
}

RESTClient::~RESTClient() = default;

void RESTClient::attachLoader()
{
    loader = platform::net::URLLoader::create();
    loader->addEventListener(HTTPStatusEvent::HTTP_STATUS, this, &RESTClient::httpStatusHandler);
    loader->addEventListener(Event::COMPLETE, this, &RESTClient::responseHandler);
    loader->addEventListener(IOErrorEvent::IO_ERROR, this, &RESTClient::ioErrorHandler);
    loader->addEventListener(SecurityErrorEvent::SECURITY_ERROR, this, &RESTClient::securityErrorHandler);
}

void RESTClient::detachLoader()
{
    // A second cleanup finds no loader and stops here. The pairs removed below must match those of
    // attachLoader, or a loader still held elsewhere could call into this client.
    if (!loader) return;
    loader->removeEventListener(HTTPStatusEvent::HTTP_STATUS, this, &RESTClient::httpStatusHandler);
    loader->removeEventListener(Event::COMPLETE, this, &RESTClient::responseHandler);
    loader->removeEventListener(IOErrorEvent::IO_ERROR, this, &RESTClient::ioErrorHandler);
    loader->removeEventListener(SecurityErrorEvent::SECURITY_ERROR, this, &RESTClient::securityErrorHandler);
    loader.reset();
}

std::string RESTClient::packagedName(std::string_view source, std::string_view suffix)
{
    return "assets/" + platform::runtime::Md5::hex(source) + std::string(suffix);
}

std::string RESTClient::valueText(const Value& value)
{
    if (value.is_number_float()) {
        // Below 2 to the power 53 a whole double converts to an integer exactly: 3.0 gives "3",
        // while 2.5 and 1e20 go on to toText. The finite test must come before the cast, which is
        // undefined for infinity and NaN.
        double d = value.get<double>();
        // Whole numbers print as integers also where the 15-digit form would switch to an exponent.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
            return std::to_string(static_cast<long long>(d));
    }
    return Json::toText(value);
}

std::string RESTClient::URL(const std::string& action) const
{
    // With controller "items", action "list", id 7 and params {a: 1, b: 2} the result is the base,
    // then "/items/list/7?items[a]=1&items[b]=2&auth_token=" and the token. Null, boolean and
    // array params add nothing.
    std::string tail = action.empty() ? std::string() : "/" + action;
    if (id >= 1) tail += "/" + std::to_string(id);
    std::string url = app::Config::getKey(app::Config::SERVICES).value_or("") + "/" + controller + tail;

    // A lone "?" means that no field has been added yet, which decides whether the next one needs
    // "&" before it.
    std::string query = "?";
    if (params.is_number() || params.is_string()) {
        // A bare parameter joins the path (the bundle delete's id). It is encoded like any query value, and the
        // token follows as on every other request.
        url += UrlEncoding::encode(valueText(params));
    } else if (params.is_object()) {
        for (const auto& [field, value] : params.items()) {
            if (query != "?") query += "&";
            query += controller + "[" + field + "]=" + UrlEncoding::encode(valueText(value));
        }
    }
    if (query != "?") query += "&";
    query += "auth_token=" + currentToken();
    return url + query;
}

bool RESTClient::invoke(const std::string& action, Value parameters, const std::optional<std::string>& url,
                        const PostDataPtr& postData)
{
    QLOG("Invoke:", action);
    // Must be set before URL runs, which reads the member and not an argument.
    params = std::move(parameters);

    if (app::Builder::bundled) {
        // The key covers the whole generated address, so another service base, field order or
        // token text leads to another packaged name.
        const std::string generated = URL(action);
        const std::string key = platform::runtime::Md5::hex(generated);
        QLOG("check cache for key:", key);
        const std::string name = "assets/" + key + ".json";
        // A packaged reply is dispatched before invoke returns, so listeners must be added
        // beforehand. The POST body plays no part in this branch.
        if (platform::assets::Assets::exists(name, platform::assets::AssetType::TEXT)) {
            QLOG("REST CACHE HIT:", key);
            auto text = platform::assets::Assets::getText(name);
            auto value = text ? Json::tryParse(*text) : std::nullopt;
            // A packaged copy that cannot be read or parsed ends the request as a failure; the
            // network is not tried instead.
            if (!value) {
                QLOG("Error: [RESTClient.invoke] packaged reply ", name, " is not valid JSON");
                dispatchResult(RESTClientEvent::FAILURE, failure("Bad JSON from REST service"));
                return true;
            }
            dispatchResult(RESTClientEvent::SUCCESS, std::move(*value));
            return true;
        }
        QLOG("REST CACHE MISS:", key, ".json");
    }

    lastInvokedURL = url ? *url : URL(action);
    const std::string shown = URLRequest::withoutQuery(lastInvokedURL);
    QLOG("[RESTClient.invoke] ", shown);

    URLRequest request(lastInvokedURL);
    if (postData) {
        QLOG("POST data found - binary:", postData->isBinary);
        request.setMethod("POST");
        if (postData->isBinary) {
            QLOG("posting ByteArray:");
            request.setData(postData->bytes);
            request.setContentType(URLRequest::BINARY_CONTENT_TYPE);
        } else {
            QLOG("posting URLVariables:");
            request.setData(postData->urlVars);
            request.setContentType(URLRequest::FORM_CONTENT_TYPE);
        }
    }
    // After cleanup neither SUCCESS nor FAILURE is dispatched, so the caller must not wait for
    // one.
    if (!loader) {
        QLOG("ERROR: [RESTClient.invoke] the client for ", controller, " was cleaned up; nothing sent to ", shown);
        return true;
    }
    if (!loader->load(request)) {
        // An address that cannot be fetched at all (no service base configured, for one; the refusal is logged
        // without the query) fails like an unreachable service.
        QLOG("[RESTClient.ioErrorHandler] IO Error for (", shown, "): the request was refused");
        // The same record that ioErrorHandler builds for an error without a body. The request has
        // not been counted yet, so nothing is counted off.
        Value record = failure("IO Error");
        record["json"] = nullptr;
        dispatchResult(RESTClientEvent::FAILURE, std::move(record));
        return true;
    }
    // Counted only once load has accepted the request, since a refused one gets no answer to count
    // it off. This relies on load not dispatching its result before it returns: the count would
    // then stay at 1 and the client would keep holding itself.
    requestSent();
    QLOG("loading request:");
    return true;
}

void RESTClient::cleanup()
{
    params = nullptr;
    detachLoader();
    // Nothing can answer any more, so nothing needs the client alive.
    _inFlight = 0;
    // If this is the last owner, the client is destroyed here, so no member may be touched
    // afterwards.
    _keepAlive.reset();
}

bool RESTClient::mayLogReplies() const
{
    // rfind from position 0 can match only at the start, so these are prefix tests: "users" and
    // "users_x" are both kept out of the log.
    return controller.rfind("users", 0) != 0 && controller.rfind("rtc", 0) != 0;
}

void RESTClient::dispatchResult(const std::string& type, Value response)
{
    RESTClientEvent event(type, std::move(response));
    dispatchEvent(event);
}

void RESTClient::requestSent()
{
    ++_inFlight;
    // One hold and one list entry cover overlapping requests; only the count grows.
    if (_keepAlive) return;
    _keepAlive = std::static_pointer_cast<RESTClient>(shared_from_this());
    auto& clients = clientsWaitingForAnswers();
    // Dropping dead entries keeps the list from growing with each client ever used. A client that
    // went idle and sends again is listed twice, and its second cleanup finds nothing left to do.
    std::erase_if(clients, [](const std::weak_ptr<RESTClient>& entry) { return entry.expired(); });
    clients.push_back(_keepAlive);
}

void RESTClient::requestAnswered()
{
    if (_inFlight > 0) --_inFlight;
    // With two requests out the first answer takes the count from 2 to 1 and the hold stays; the
    // second takes it to 0 and releases it.
    if (_inFlight == 0) _keepAlive.reset();
}

void RESTClient::httpStatusHandler(HTTPStatusEvent& event)
{
    // Only logs. The request is counted off by the complete or error event, not by its status.
    QLOG("[RESTClientEvent.httpStatusHandler] got HTTP status for(", URLRequest::withoutQuery(lastInvokedURL),
         "): ", event.toString(), " / ", event.status());
}

void RESTClient::responseHandler(Event& /*event*/)
{
    // The handlers may drop the last outside reference to the client.
    auto keep = std::static_pointer_cast<RESTClient>(shared_from_this());
    // Counting off before the dispatch lets a listener start its next request with a count that no
    // longer includes this one. It may also release the client's own hold, so keep has to exist
    // already.
    requestAnswered();
    QLOG("got rest response");
    std::optional<std::string> text = loader ? loader->data() : std::nullopt;
    // An empty or missing reply still ends as SUCCESS, carrying this empty record.
    Value reply = Value::object();
    if (text && !text->empty()) {
        if (verbose && mayLogReplies()) QLOG(*text);
        // Only the parse is inside the try, so an exception thrown by a SUCCESS listener is not
        // taken for bad JSON.
        try {
            reply = Json::parse(*text);
        } catch (const std::exception& e) {
            if (mayLogReplies()) {
                QLOG("Error: [RESTClient.responseHandler] Could not parse JSON response from", *text);
                QLOG(e.what());
            } else {
                QLOG("Error: [RESTClient.responseHandler] Could not parse JSON response from ", controller);
            }
            dispatchResult(RESTClientEvent::FAILURE, failure("Bad JSON from REST service"));
            return;
        }
    } else {
        QLOG("Error: loader.data is NULL, sry :()");
    }
    QLOG("[RESTClient.responseHandler] SUCCESS");
    dispatchResult(RESTClientEvent::SUCCESS, std::move(reply));
}

void RESTClient::ioErrorHandler(IOErrorEvent& event)
{
    auto keep = std::static_pointer_cast<RESTClient>(shared_from_this());
    requestAnswered();
    QLOG("[RESTClient.ioErrorHandler] IO Error for (", URLRequest::withoutQuery(lastInvokedURL), "): ", event.text());
    Value record = failure("IO Error");
    // Stays null unless the body parses; a body of {"code": 5} gives {"msg": "IO Error", "json":
    // {"code": 5}}. A body that is not JSON does not stop the failure from being dispatched.
    record["json"] = nullptr;
    std::optional<std::string> body = loader ? loader->data() : std::nullopt;
    if (body && !body->empty()) {
        if (verbose && mayLogReplies()) QLOG(*body);
        try {
            record["json"] = Json::parse(*body);
        } catch (const std::exception& e) {
            QLOG("[RESTClient.ioErrorHandler] the error body is not JSON",
                 mayLogReplies() ? std::string(": ") + e.what() : std::string());
        }
    }
    dispatchResult(RESTClientEvent::FAILURE, std::move(record));
}

void RESTClient::securityErrorHandler(SecurityErrorEvent& event)
{
    auto keep = std::static_pointer_cast<RESTClient>(shared_from_this());
    requestAnswered();
    QLOG("[RESTClient.SecurityErrorEvent] Security Error for (", URLRequest::withoutQuery(lastInvokedURL),
         "): ", event.text());
    // This record has no "json" field, so a listener that handles all failures must check for it.
    dispatchResult(RESTClientEvent::FAILURE, failure("Security Error"));
}

} // namespace server
