#pragma once
// The library of ready-made bundles: three built-in entries every user has and the user's own, kept on the
// service under "behavior_library". Loads the user's entries once per run and writes additions and deletions
// back at once. Statics only.

#include "server/RESTClient.h"
#include "util/OrderedMap.h"

#include <string>
#include <vector>

namespace platform::events {
class Event;
}

namespace logic {

class NodeGroup;

class NodeGroupLibrary {
public:
    struct Entry {
        std::string name;
        bool interfaceLayer = false;
        // The bundle's behaviour JSON text.
        std::string data;
    };

    // Node types a class of the UI layer cannot hold.
    static const std::vector<std::string>& gameLayerOnly();

    static inline util::OrderedMap<std::string, Entry> _groups;
    static inline server::RESTClientPtr loadLibClient;

    static void init();
    static void loadHandler(platform::events::Event& event);
    static void loadFailure(platform::events::Event& event);
    static const std::string* jsonData(const std::string& id);
    static void insert(const NodeGroup& group, bool interfaceLayer);
    static void remove(const std::string& id);
    static void updateBehaviorWindow() { }
    static bool contains(const std::string& id) { return _groups.exists(id); }
    static const util::OrderedMap<std::string, Entry>& groupData() { return _groups; }
    static int length() { return static_cast<int>(_groups.size()); }
    static void cleanup();
    static void save(const std::string& id);
    static void deleteEntry(const std::string& id);
    static void saveHandler(platform::events::Event& event);

    // The built-in entries' texts, exactly as every user gets them.
    static const std::string& runAndJump();
    static const std::string& dangerous();
    static const std::string& shipControls();
};

} // namespace logic
