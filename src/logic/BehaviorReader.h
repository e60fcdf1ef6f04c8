#pragma once
// The one reader of behaviour JSON: an entity class's graph from the service, a library bundle dropped into a
// graph, and pasted text all pass through it (IBehaviorHost::addBehaviorsFromJSON). It creates nodes only
// through the node registry, restores port ids, wires links, rebuilds bundles and fills the class's trigger and
// mailbox lists. It reads schema "2" and upgrades the legacy schema on the fly. Whatever the input, it never
// crashes or hangs: each malformed part is logged once and skipped, and the rest is read.

#include "platform/runtime/Json.h"

#include <optional>
#include <string>

namespace logic {

class IBehaviorHost;

class BehaviorReader {
public:
    using Value = platform::runtime::Json::Value;

    // `regenerateIds` gives every node read a fresh id (paste, library bundles); legacy data forces it.
    static void read(IBehaviorHost& host, const Value& json, bool regenerateIds = false);

    // The stored type after the renames of old names ("logic.ui::Label" -> "logic.hud.Label", "::" -> ".").
    static std::string normaliseType(std::string type);
    static bool isRefusedInUiLayer(const std::string& type);
    static inline const std::string MAILBOX_TYPE = "logic.components.Mailbox";
};

} // namespace logic
