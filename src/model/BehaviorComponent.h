#pragma once
// One entity class's behaviour graph as stored: the service record's id and version and the sets of all its
// nodes and links (bundle members included). Orders the class's triggers and mailboxes, writes the whole graph
// to the service and asks whether the stored copy moved on. The entity class owns it; the sets own the nodes
// and links, in insertion order (the save order, which becomes the read order).

#include "logic/Link.h"
#include "logic/Node.h"
#include "platform/events/EventDispatcher.h"
#include "server/RESTClient.h"
#include "util/OrderedMap.h"

#include <memory>
#include <string>

namespace logic {
class IBehaviorHost;
}
namespace server {
class RESTClientEvent;
}

namespace model {

class BehaviorComponent : public platform::events::EventDispatcher {
public:
    // Schema version of every written graph.
    static inline const std::string BEHAVIOR_VERSION = "2";

    BehaviorComponent() = default;
    ~BehaviorComponent() override;

    // Id of the class's behaviour record on the service; below 1 means not stored yet.
    int id = 0;
    // Version of that record as last seen.
    int version = 0;
    // The graph changed since it was last saved successfully (a failed save leaves it set).
    bool unsaved = false;
    util::OrderedMap<logic::Node*, logic::NodePtr> nodes;
    util::OrderedMap<logic::Link*, logic::LinkPtr> links;
    server::RESTClientPtr versionRestClient;
    server::RESTClientPtr saveRestClient;

    void addNode(const logic::NodePtr& node);
    void removeNode(logic::Node* node);
    void addLink(const logic::LinkPtr& link);
    void removeLink(logic::Link* link);

    void sortTriggers(logic::IBehaviorHost& entityClass);
    static int triggerOrder(const logic::Node& a, const logic::Node& b);
    // Orders the nodes by triggerOrder, keeping the order of equals.
    static void sortByPlace(std::vector<logic::NodePtr>& list);

    // The graph document {"behavior": {"nodes", "v", "links"}} as it is written, as a tree.
    platform::runtime::Json::Value document() const;
    // The same document printed as compact JSON, the text a save sends: written node by node, never built as a
    // tree, and byte for byte Json::stringify(document()).
    std::string text() const;
    void save(int entityClassId);
    void saveHandler(platform::events::Event& event);
    void checkVersion();
    void onVersionCheck(platform::events::Event& event);
    void cleanup();
};

} // namespace model
