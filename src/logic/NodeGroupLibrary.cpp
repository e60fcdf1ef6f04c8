/*
 * Keeps the bundles offered for reuse: three built-in ones and those the server returns for the
 * user, each held as a name, a layer flag and JSON text under a string id. init sets the built-ins
 * and starts the load, and loadHandler adds the reply to the same map. insert and remove change
 * the local map first and then send the change to the server if the user may save. Clients for
 * saves and deletes wait in a pending list until their reply comes.
 */
#include "logic/NodeGroupLibrary.h"

#include "core/Perms.h"
#include "logic/NodeGroup.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/UrlEncoding.h"
#include "server/PostData.h"
#include "server/RESTClientEvent.h"

#include <memory>

namespace logic {

using platform::runtime::Json;

// Built on the first call; the returned reference stays valid for the rest of the run.
const std::vector<std::string>& NodeGroupLibrary::gameLayerOnly()
{
    static const std::vector<std::string> TYPES = {"logic.components.Motor",   "logic.components.Motor",
                                                   "logic.triggers.Collision", "logic.triggers.Proximity",
                                                   "logic.components.Emitter", "logic.components.Attachment",
                                                   "logic.components.Impulse", "logic.components.View",
                                                   "logic.properties.Enabled", "logic.properties.Physics"};
    return TYPES;
}

namespace {
// Clients of saves and deletes in flight; each drops itself when its reply came.
std::vector<server::RESTClientPtr>& pendingClients()
{
    static std::vector<server::RESTClientPtr> clients;
    return clients;
}

void dropClient(platform::events::Event& event)
{
    auto& clients = pendingClients();
    for (auto it = clients.begin(); it != clients.end(); ++it) {
        // currentTarget is compared as an EventDispatcher pointer, so the client is converted to
        // that base type first.
        if (static_cast<platform::events::EventDispatcher*>(it->get()) == event.currentTarget()) {
            // The copy keeps the client alive once it is erased, so that cleanup can still be
            // called on it. The iterator is invalid after the erase, hence the return straight
            // after.
            auto client = *it;
            clients.erase(it);
            client->cleanup();
            return;
        }
    }
}
} // namespace

void NodeGroupLibrary::init()
{
    _groups.set("-1", {"Run & Jump", false, runAndJump()});
    _groups.set("-2", {"Dangerous", false, dangerous()});
    _groups.set("-3", {"Ship Controls", false, shipControls()});
    // With a load client already present, a repeated call, such as the one from cleanup, only puts
    // the built-ins back and sends no second request.
    if (loadLibClient) return;
    loadLibClient = server::RESTClient::create("behavior_library");
    // Both listeners are attached before invoke, so no reply can come in unheard.
    loadLibClient->addEventListener(server::RESTClientEvent::SUCCESS,
                                    [](platform::events::Event& e) { NodeGroupLibrary::loadHandler(e); });
    loadLibClient->addEventListener(server::RESTClientEvent::FAILURE,
                                    [](platform::events::Event& e) { NodeGroupLibrary::loadFailure(e); });
    loadLibClient->invoke("for_user");
}

void NodeGroupLibrary::loadHandler(platform::events::Event& event)
{
    auto* reply = dynamic_cast<server::RESTClientEvent*>(&event);
    // Anything but a list leaves the map as it was. Inside a list, a malformed item is skipped on
    // its own and the others still load.
    if (!reply || !reply->response.is_array()) {
        QLOG("ERROR: behavior library reply is no list; keeping the built-in bundles");
        return;
    }
    for (const auto& item : reply->response) {
        const Json::Value* lib = Json::find(item, "behavior_library");
        if (!lib || !lib->is_object()) continue;
        Entry entry;
        entry.name = Json::readString(*lib, "name");
        entry.interfaceLayer = Json::readBool(*lib, "interface");
        const Json::Value* behaviors = Json::find(*lib, "behaviors");
        entry.data = behaviors ? Json::toText(*behaviors) : std::string();
        QLOG("ADD ENTRY interface:", entry.interfaceLayer);
        const Json::Value* id = Json::find(*lib, "node_group_id");
        // The id becomes the map key as text, so null, objects and arrays are refused.
        if (!id || id->is_null() || id->is_object() || id->is_array()) {
            QLOG("ERROR: behavior library entry without node_group_id skipped: ", Json::stringify(*lib));
            continue;
        }
        _groups.set(Json::toText(*id), std::move(entry));
    }
    // The window is refreshed once, after the whole list is in.
    updateBehaviorWindow();
}

void NodeGroupLibrary::loadFailure(platform::events::Event& event)
{
    QLOG("ERROR: unable to load behavior library");
}

// Null for an unknown id. The pointer leads into the stored entry, so it must not be kept across a
// change to the map.
const std::string* NodeGroupLibrary::jsonData(const std::string& id)
{
    const Entry* entry = _groups.get(id);
    return entry ? &entry->data : nullptr;
}

void NodeGroupLibrary::insert(const NodeGroup& group, bool interfaceLayer)
{
    // toJSON takes a snapshot: later edits to the bundle do not reach the library until it is
    // inserted again.
    Entry entry{group.name ? *group.name : std::string(), interfaceLayer, group.toJSON()};
    std::string id = group.get_id();
    // Must come before save, which reads the entry back from the map by id. The local entry is
    // copied, not moved, because the log below still uses it.
    _groups.set(id, entry);
    save(id);
    updateBehaviorWindow();
    Json::Value text = Json::Value::object();
    text["name"] = entry.name;
    text["interfaceLayer"] = entry.interfaceLayer;
    text["data"] = entry.data;
    QLOG("added to library:", Json::stringify(text));
}

// The local entry goes even when the user has no permission to delete it on the server.
void NodeGroupLibrary::remove(const std::string& id)
{
    _groups.remove(id);
    deleteEntry(id);
    updateBehaviorWindow();
}

// Does not leave the library empty: init puts the built-in bundles back at once.
void NodeGroupLibrary::cleanup()
{
    _groups = {};
    init();
}

void NodeGroupLibrary::save(const std::string& id)
{
    if (!core::Perms::get_canSave()) {
        QLOG("[WARN] no permission to update behavior lib, skipping...");
        return;
    }
    const Entry* entry = _groups.get(id);
    if (!entry) return;
    auto client = server::RESTClient::create("behavior_library");
    // The request outlives this function, so the pending list takes a share in the client until
    // saveHandler drops it.
    pendingClients().push_back(client);
    // Success and failure share one handler, since either one ends the request and the client has
    // to be released.
    client->addEventListener(server::RESTClientEvent::FAILURE,
                             [](platform::events::Event& e) { NodeGroupLibrary::saveHandler(e); });
    client->addEventListener(server::RESTClientEvent::SUCCESS,
                             [](platform::events::Event& e) { NodeGroupLibrary::saveHandler(e); });
    platform::net::URLVariables vars;
    vars.set("node_group_id", id);
    vars.set("name", entry->name);
    vars.set("behaviors", entry->data);
    vars.set("interface_layer", entry->interfaceLayer ? "true" : "false");
    client->invoke("update", nullptr, std::nullopt, server::PostData::fromUrlVars(std::move(vars)));
}

void NodeGroupLibrary::deleteEntry(const std::string& id)
{
    // Without permission no client is created, so nothing is left pending.
    if (!core::Perms::get_canSave()) {
        QLOG("[WARN] no permission to delete behavior lib item, skipping...");
        return;
    }
    auto client = server::RESTClient::create("behavior_library");
    pendingClients().push_back(client);
    client->addEventListener(server::RESTClientEvent::FAILURE,
                             [](platform::events::Event& e) { NodeGroupLibrary::saveHandler(e); });
    client->addEventListener(server::RESTClientEvent::SUCCESS,
                             [](platform::events::Event& e) { NodeGroupLibrary::saveHandler(e); });
    // The id goes into the URL path: encoded, so no entry id can change what the request asks for.
    client->invoke("delete/", Json::Value(platform::runtime::UrlEncoding::encode(id)));
}

void NodeGroupLibrary::saveHandler(platform::events::Event& event)
{
    auto* reply = dynamic_cast<server::RESTClientEvent*>(&event);
    QLOG("SAVE HANDLER:", reply ? Json::stringify(reply->response) : std::string("null"));
    // Comes last because it cleans up the client that sent this event; the reply has been read by
    // then. The client is dropped even when the event is of another type.
    dropClient(event);
}

} // namespace logic
