/*
 * Joins the page's signalling channel under a local peer id and passes each reported event to one
 * handler. connectWebsocket must be called on a server owned by a shared_ptr: the page callback
 * holds only a weak pointer, and without an owner it would drop each event.
 */
#include "server/SignalServer.h"

#include "app/Builder.h"
#include "game/World.h"
#include "model/User.h"
#include "platform/net/ExternalInterface.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "util/UUID.h"

namespace server {

using platform::net::ExternalInterface;

SignalServer::SignalServer()
{
    if (model::User::id >= 1) {
        // The fresh identifier keeps two sessions of one user apart: for user 12 both ids start
        // with "u12_" but end differently.
        _localUser = "u" + std::to_string(model::User::id) + "_" + util::UUID::uuid();
        QLOG("user id:", _localUser);
    } else {
        _localUser = "u" + util::UUID::uuid();
        QLOG("generating new user id:", _localUser);
    }
}

void SignalServer::connectWebsocket(const std::string& host, const std::string& token, Handler handler)
{
    eventHandler = std::move(handler);
    if (!ExternalInterface::available()) return;
    QLOG("to JS: rtc.signalConnect >>>>>>>>");
    std::weak_ptr<SignalServer> weak = weak_from_this();
    // Registered before the page is asked to join, so an event reported during the join already
    // finds its callback.
    ExternalInterface::addCallback("onWebsocketMsg", [weak](const std::vector<ExternalInterface::Value>& args) {
        auto self = weak.lock();
        if (!self) return ExternalInterface::Value();
        if (args.empty() || !args[0].is_string()) {
            QLOG("ERROR - signal event without its text, skipped");
            return ExternalInterface::Value();
        }
        self->onWebsocketMsg(args[0].get<std::string>());
        return ExternalInterface::Value();
    });
    auto* world = dynamic_cast<game::World*>(game::IWorld::get_current());
    // 0 is sent when there is no world or it is not a game::World.
    int maxPlayers = world ? world->get_maxPlayers() : 0;
    ExternalInterface::call("rtcPubNub.signalConnect", {app::Builder::gameId, maxPlayers, _localUser});
}

void SignalServer::onWebsocketMsg(const std::string& text)
{
    auto parsed = platform::runtime::Json::tryParse(text);
    if (!parsed) {
        QLOG("ERROR - signal event that is not JSON skipped");
        return;
    }
    QLOG(">>>>>>>> From JS: Recieved signal event from web socket:", platform::runtime::Json::stringify(*parsed));
    if (!eventHandler) {
        QLOG("ERROR! No SignalEvent handler available for new event!");
        return;
    }
    model::SignalEvent event(*parsed);
    // The copy keeps the function alive while it runs, even if it replaces eventHandler by
    // connecting again.
    auto handler = eventHandler;
    handler(event);
}

} // namespace server
