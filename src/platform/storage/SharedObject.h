#pragma once
// Named local stores of values that survive restarts: one JSON file per name under the per-user data folder
// ($XDG_DATA_HOME/<company>/<file>/<name>.json, "company" and "file" from the application meta). getLocal hands out one
// cached object per name, so opening a store on every use reads the disk once. flush() writes synchronously and
// atomically: the new text goes to a temporary file that replaces the old one by rename, so a crash or kill
// during a write leaves the previous values in place.
//
// A name is 1 to 128 characters of letters, digits, '_' and '-': user text never becomes part of a path.
// The keys inside data() are arbitrary text and are stored as data only.

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

namespace platform::storage {

class SharedObject {
public:
    using Json = nlohmann::ordered_json;

    // The store of that name, read from disk on first use. An invalid name is logged and answered with a store
    // that lives in memory only (its flush fails).
    static std::shared_ptr<SharedObject> getLocal(const std::string& name, const std::string& localPath = {},
                                                  bool secure = false);

    // Puts every store directly into `folder` instead of the per-user data folder (tests). Empty restores it.
    static void setFolderOverride(const std::string& folder);
    // Forgets the cached objects, so the next getLocal reads the disk again (tests, restarts in one process).
    static void resetCache();
    static bool isValidName(const std::string& name);

    const std::string& name() const { return _name; }
    // The stored values: a JSON object. An absent key reads as null.
    Json& data() { return _data; }
    const Json& data() const { return _data; }
    // data()[key] or null when absent, without adding the key.
    Json get(const std::string& key) const;
    void set(const std::string& key, Json value) { _data[key] = std::move(value); }

    // Writes the values now; false (logged) when they could not be written.
    bool flush();
    // Drops every value and deletes the file.
    void clear();

    // The file this store is written to; empty for a memory-only store.
    const std::string& path() const { return _path; }

private:
    SharedObject(std::string name, std::string path);
    void read();

    std::string _name;
    std::string _path;
    Json _data = Json::object();
};

using SharedObjectPtr = std::shared_ptr<SharedObject>;

} // namespace platform::storage
