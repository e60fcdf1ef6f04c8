/*
 * Saves and reads one named integer per node in a local store that belongs to the current game.
 * evaluate() goes through a cache shared by all Storage nodes, so repeated saves of one value and
 * repeated reads avoid the store. Both inputs end by sending a number on: a save sends what it was
 * given, a read sends what was found.
 */
#include "logic/logic/Storage.h"

#include "app/Builder.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/storage/SharedObject.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::logic {

using platform::runtime::Json;

void Storage::construct(IBehaviorHost& host, const Value* data)
{
    name = "Save";
    inputNames = {"save", "read"};
    outputNames = {"done"};
    passIndices = {true, true};
    iconName = "disk.png";
    initNode(host, data, 2, 1);
    // The result is dropped; the call only makes sure the shared map exists.
    cache();
    serializable(data, {SavedKey::text<Storage>(
                           "storageKey", [](const Storage& n) { return n._storageKey; },
                           [](Storage& n, std::optional<std::string> v) { n.set_storageKey(std::move(v)); })});
}

// The game id is part of the key, so equal names in different games stay apart.
std::map<std::pair<int, std::string>, int>& Storage::cache()
{
    static std::map<std::pair<int, std::string>, int> values;
    return values;
}

std::string Storage::storeName()
{
    return STORE_PREFIX + std::to_string(app::Builder::gameId);
}

std::optional<std::string> Storage::set_storageKey(std::optional<std::string> key)
{
    _storageKey = std::move(key);
    // Reads the member, because key has already been moved from.
    set_status(_storageKey);
    return _storageKey;
}

int Storage::storedInt(const Json::Value& stored)
{
    if (stored.is_number_float()) return platform::runtime::NumberFormat::toInt(stored.get<double>());
    if (stored.is_number() || stored.is_string() || stored.is_boolean()) return Json::toInt(stored);
    // Null, arrays and objects count as 0.
    return 0;
}

void Storage::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    int result = value;
    Node::evaluate(entity, value, inputIndex);
    if (!_storageKey || _storageKey->empty()) {
        // Without a name there is nothing to address in the store: the value goes on unchanged.
        QLOG("ERROR: ", toString(), " has no storage name; nothing saved or read");
        evaluateOutputs(entity, result, 0);
        return;
    }
    const std::string& key = *_storageKey;
    auto store = platform::storage::SharedObject::getLocal(storeName());
    const auto cacheKey = std::make_pair(app::Builder::gameId, key);
    auto& values = cache();
    auto cached = values.find(cacheKey);
    if (inputIndex == 0) {
        // Saving 5 twice in a row writes once if the first write succeeded; the second finds 5 in
        // the cache.
        if (cached == values.end() || cached->second != value) {
            // Logged before the set, so it shows the value about to be replaced.
            QLOG("Save data:", Json::stringify(store->get(key)));
            store->set(key, value);
            // A value that did not reach the disk is not cached, so the next save of it tries again.
            if (store->flush())
                values[cacheKey] = value;
            else
                QLOG("ERROR: could not save '", key, "' in ", storeName(), "; it is kept for this run only");
        }
    } else if (cached != values.end()) {
        result = cached->second;
    } else {
        // The number found is cached even when it is 0, so later reads skip the store. The value
        // that came in on "read" is not passed on.
        result = storedInt(store->get(key));
        values[cacheKey] = result;
        QLOG("Load data:", result);
    }
    evaluateOutputs(entity, result, 0);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Storage::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Storage>::create(*this, "game-flow-save");
}

} // namespace logic::logic
