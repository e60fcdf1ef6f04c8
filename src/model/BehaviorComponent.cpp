/*
 * Holds the nodes and links of one behaviour graph and exchanges the graph with the service. A
 * save prints the graph with text, sends it, and takes the outcome in saveHandler, which updates
 * id, version and unsaved. A version check runs the same way through checkVersion and
 * onVersionCheck, and ends in a VersionCheckEvent for the listeners. Each request is held in its
 * own client member until its reply is handled. Nodes and links that leave the sets are passed to
 * logic::Delivery::retire first. sortTriggers works on the lists of the host it is given, not on
 * the sets here.
 */
#include "model/BehaviorComponent.h"

#include "components/SimpleSprite.h"
#include "core/Perms.h"
#include "events/VersionCheckEvent.h"
#include "logic/Delivery.h"
#include "logic/IBehaviorHost.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "server/PostData.h"
#include "server/RESTClientEvent.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace model {

using platform::runtime::Json;

namespace {
// The Collision trigger's side filter, read by name so that this package does not depend on the trigger's (its
// saved key alone: the whole record of every Collision trigger would cost a class read more than its nodes).
int collisionFilterOf(const logic::Node& node)
{
    // Every case without a filter answers 0, which adds no bits when sortTriggers combines the
    // answers.
    if (!node.behaviorType || *node.behaviorType != "logic.triggers.Collision") return 0;
    Json::Value saved = node.savedValue("collisionFilter");
    return saved.is_null() ? 0 : Json::toInt(saved);
}
} // namespace

BehaviorComponent::~BehaviorComponent() = default;

void BehaviorComponent::addNode(const logic::NodePtr& node)
{
    // The raw pointer is the key, so removeNode can find the entry for a caller that holds no
    // shared pointer. Null is ignored.
    if (node) nodes.set(node.get(), node);
}

void BehaviorComponent::removeNode(logic::Node* node)
{
    if (auto* kept = nodes.get(node)) {
        // `kept` points into the set, so it has to be used before the entry is removed.
        logic::Delivery::retire(*kept);
        nodes.remove(node);
    }
}

void BehaviorComponent::addLink(const logic::LinkPtr& link)
{
    if (link) links.set(link.get(), link);
}

void BehaviorComponent::removeLink(logic::Link* link)
{
    if (auto* kept = links.get(link)) {
        logic::Delivery::retire(*kept);
        links.remove(link);
    }
}

int BehaviorComponent::triggerOrder(const logic::Node& a, const logic::Node& b)
{
    if (!a.sprite || !b.sprite) {
        QLOG("invalid node sprite, cannot sort triggers");
        return 0;
    }
    // The x place decides first and y only breaks ties: a node at (10, 50) comes before one at
    // (20, 0), and (10, 5) comes before (10, 50).
    if (a.sprite.x() > b.sprite.x()) return 1;
    if (a.sprite.x() < b.sprite.x()) return -1;
    if (a.sprite.y() > b.sprite.y()) return 1;
    if (a.sprite.y() < b.sprite.y()) return -1;
    return 0;
}

void BehaviorComponent::sortByPlace(std::vector<logic::NodePtr>& list)
{
    auto less = [](const logic::NodePtr& a, const logic::NodePtr& b) { return triggerOrder(*a, *b) < 0; };
    const bool placed =
        std::all_of(list.begin(), list.end(), [](const logic::NodePtr& n) { return static_cast<bool>(n->sprite); });
    // The faster path below reads the place of every sprite, so a single node without one sends
    // the whole list through triggerOrder instead.
    if (!placed) {
        std::stable_sort(list.begin(), list.end(), less);
        return;
    }
    // The same order from the places read once each: a large graph's nodes lie far apart in memory, and the
    // sort would read two of them at every comparison.
    struct Place {
        double x;
        double y;
        size_t at;
    };
    std::vector<Place> places;
    places.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) places.push_back({list[i]->sprite.x(), list[i]->sprite.y(), i});
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        // These tests must stay in step with triggerOrder, or the order would depend on which of
        // the two paths a list takes.
        if (a.x > b.x) return false;
        if (a.x < b.x) return true;
        return a.y < b.y;
    });
    std::vector<logic::NodePtr> sorted;
    sorted.reserve(list.size());
    // Each index occurs once in `places`, so each pointer is moved out exactly once. The list
    // holds emptied pointers until the swap.
    for (const Place& p : places) sorted.push_back(std::move(list[p.at]));
    list.swap(sorted);
}

void BehaviorComponent::sortTriggers(logic::IBehaviorHost& entityClass)
{
    if (entityClass.triggers.empty()) return;
    sortByPlace(entityClass.triggers);
    sortByPlace(entityClass.mailboxes);
    // Cleared before the filters are combined, so bits of a trigger that has since gone do not
    // linger. Filters 1 and 4 together give 5.
    entityClass.collisionFilter = 0;
    for (const auto& t : entityClass.triggers) entityClass.collisionFilter |= collisionFilterOf(*t);
}

Json::Value BehaviorComponent::document() const
{
    // Links that are not complete are left out of the written graph, here and in text alike. A key
    // added to or moved in this document needs the same change in text, which spells the keys out
    // by hand.
    Json::Value linkList = Json::Value::array();
    for (const auto& [key, link] : links)
        if (link->isComplete()) linkList.push_back(link->data());
    Json::Value nodeList = Json::Value::array();
    for (const auto& [key, node] : nodes) nodeList.push_back(node->data());
    Json::Value behavior = Json::Value::object();
    behavior["nodes"] = std::move(nodeList);
    behavior["v"] = BEHAVIOR_VERSION;
    behavior["links"] = std::move(linkList);
    Json::Value doc = Json::Value::object();
    doc["behavior"] = std::move(behavior);
    return doc;
}

std::string BehaviorComponent::text() const
{
    std::string out;
    // About 200 bytes a node and 40 a link: one allocation for most graphs.
    out.reserve(64 + nodes.size() * 256 + links.size() * 48);
    // One record reused for every entry, so that its room is made once.
    logic::SavedRecord record;
    auto printList = [&](const auto& set) {
        bool first = true;
        for (const auto& [key, entry] : set) {
            // The lambda is compiled once for nodes and once for links, and only the links'
            // version contains this test. Skipping comes before the comma is written, so when the
            // first of three links is incomplete the output still starts with the second and has
            // no stray comma.
            if constexpr (std::is_same_v<std::decay_t<decltype(*entry)>, logic::Link>)
                if (!entry->isComplete()) continue;
            if (!first) out.push_back(',');
            first = false;
            record.clear();
            entry->writeData(record);
            record.print(out);
        }
    };
    out += "{\"behavior\":{\"nodes\":[";
    printList(nodes);
    out += "],\"v\":";
    logic::SavedRecord::printText(out, BEHAVIOR_VERSION);
    out += ",\"links\":[";
    printList(links);
    out += "]}}";
    return out;
}

// Sends the graph and returns without waiting; the result arrives in saveHandler. Without the
// permission nothing is sent and `unsaved` stays as it was.
void BehaviorComponent::save(int entityClassId)
{
    if (!core::Perms::get_canSave()) {
        QLOG("no permission to update class, skipping...");
        return;
    }
    const std::string json = text();
    QLOG("BEHAVIOR SAVE:", json);
    saveRestClient = server::RESTClient::create("behavior", id);
    // Both outcomes go to one handler, which tells them apart by the event's type.
    saveRestClient->addEventListener(server::RESTClientEvent::FAILURE, this, &BehaviorComponent::saveHandler);
    saveRestClient->addEventListener(server::RESTClientEvent::SUCCESS, this, &BehaviorComponent::saveHandler);
    platform::net::URLVariables vars;
    vars.set("entity_class_id", std::to_string(entityClassId));
    vars.set("data", json);
    // An id of 0 gives "new" and an id of 12 gives "update".
    std::string action = id < 1 ? "new" : "update";
    QLOG("Behavior save action:", action);
    saveRestClient->invoke(action, nullptr, std::nullopt, server::PostData::fromUrlVars(std::move(vars)));
}

void BehaviorComponent::saveHandler(platform::events::Event& event)
{
    auto* reply = dynamic_cast<server::RESTClientEvent*>(&event);
    // An event of any other class counts as a failure, so the reply is read only when there is
    // one.
    bool failed = !reply || event.type() == server::RESTClientEvent::FAILURE;
    const Json::Value* v = (!failed && reply) ? Json::find(reply->response, "version") : nullptr;
    // Only a positive number counts as a saved version. A success reply without one is treated
    // like a failure and leaves the graph marked unsaved.
    if (v && v->is_number() && v->get<double>() > 0) {
        version = platform::runtime::NumberFormat::toInt(v->get<double>());
        QLOG("Behavior save complete. new version:", version);
        unsaved = false;
    } else {
        QLOG("ERROR: Version not found on behavior update");
        unsaved = true;
    }
    // The record's id, so that the next save updates this record instead of making a second one.
    const Json::Value* rid = (!failed && reply) ? Json::find(reply->response, "id") : nullptr;
    if (rid && rid->is_number() && rid->get<double>() >= 1)
        id = platform::runtime::NumberFormat::toInt(rid->get<double>());
    if (saveRestClient) {
        // The local copy keeps the client alive through its own cleanup after the member has been
        // cleared.
        auto client = saveRestClient;
        saveRestClient.reset();
        client->cleanup();
    }
}

void BehaviorComponent::checkVersion()
{
    QLOG("Checking behavior ", id, " to see if version is stale:", version);
    versionRestClient = server::RESTClient::create("behavior", id);
    versionRestClient->addEventListener(server::RESTClientEvent::SUCCESS, this, &BehaviorComponent::onVersionCheck);
    versionRestClient->addEventListener(server::RESTClientEvent::FAILURE, this, &BehaviorComponent::onVersionCheck);
    versionRestClient->invoke("version");
}

void BehaviorComponent::onVersionCheck(platform::events::Event& event)
{
    // A listener of the event sent below may let go of the last other reference to this object;
    // this one keeps it alive until the function ends.
    auto self = sharedAs<BehaviorComponent>();
    auto* reply = dynamic_cast<server::RESTClientEvent*>(&event);
    bool needsUpdate = false;
    if (!reply || event.type() == server::RESTClientEvent::FAILURE) {
        // A check that could not be made says nothing about the stored copy.
        QLOG("ERROR: behavior version check failed for ", id, "; keeping the loaded graph");
    } else if (!reply->response.is_number()) {
        QLOG("ERROR: behavior version reply is no number: ", Json::stringify(reply->response));
    } else {
        int newVersion = platform::runtime::NumberFormat::toInt(reply->response.get<double>());
        QLOG("Behavior version check complete. old: ", version, " new:", newVersion);
        // Any difference asks for an update, a lower number too: loaded 5 and stored 4 gives true.
        needsUpdate = version != newVersion;
    }
    // Sent after failed checks as well, with false, so that whoever waits for the check gets an
    // answer.
    events::VersionCheckEvent done(needsUpdate);
    dispatchEvent(done);
    if (versionRestClient) {
        auto client = versionRestClient;
        versionRestClient.reset();
        client->cleanup();
    }
}

void BehaviorComponent::cleanup()
{
    QLOG("cleanup behaviorComponent:", id);
    // Cleanups take nodes and links out of the sets (and bundles end their members): walk copies, and skip what
    // an earlier cleanup of this pass already ended.
    std::vector<logic::NodePtr> nodeCopy;
    for (const auto& [key, node] : nodes) nodeCopy.push_back(node);
    std::vector<logic::LinkPtr> linkCopy;
    for (const auto& [key, link] : links) linkCopy.push_back(link);
    for (const auto& n : nodeCopy)
        if (!n->isCleanedUp()) n->cleanup();
    // A link with neither end attached has already been ended, perhaps by the cleanup of its nodes
    // just above.
    for (const auto& l : linkCopy)
        if (l->input || l->output) l->cleanup();
    // Retiring starts only after every cleanup has run, so nodes and links that refer to one
    // another still exist while they are being taken apart.
    for (auto& n : nodeCopy) logic::Delivery::retire(std::move(n));
    for (auto& l : linkCopy) logic::Delivery::retire(std::move(l));
    nodes = {};
    links = {};
}

} // namespace model
