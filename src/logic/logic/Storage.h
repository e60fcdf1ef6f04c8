#pragma once
// The Save node: keeps named Int values on the player's machine across restarts. "save" writes the arriving
// value under the node's storage key, "read" fetches it; both send the value on "done". Every Save node of the
// open game shares one local store ("quarvel_" + game id) and one cache of the values last saved or read.
// The storage key is data inside the store only, never part of a file name.

#include "logic/Node.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace logic::logic {

class Storage : public Node {
public:
    static inline const std::string TYPE = "logic.logic.Storage";
    static inline const std::string STORE_PREFIX = "quarvel_";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;

    const std::optional<std::string>& get_storageKey() const { return _storageKey; }
    // Sets the key and shows it as the node's status.
    std::optional<std::string> set_storageKey(std::optional<std::string> key);

    // The values last saved or read in this run, by game id and storage key, so a second game opened in the same
    // run never sees the first one's values.
    static std::map<std::pair<int, std::string>, int>& cache();
    // The name of the open game's store.
    static std::string storeName();

private:
    // The stored value as an Int: numbers truncated, texts by the integer they begin with, anything else 0.
    static int storedInt(const platform::runtime::Json::Value& stored);

    std::optional<std::string> _storageKey;
};

} // namespace logic::logic
