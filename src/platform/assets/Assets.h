#pragma once
// The packaged asset store: the tree beside the program file (or a root set by the start-up), described by
// its manifest "manifest/default.json":
//     {"name": "default", "assets": [{"id": "assets/sounds.json", "path": "assets/sounds.json", "type": "TEXT"},
//                                   ...]}
// "path" defaults to the id and "type" to the one the extension suggests. Without a manifest every file of the
// tree is an asset whose id is its relative path. Ids and manifest paths are relative paths inside the tree:
// an absolute path, "..", "." or an empty segment, a backslash or a control character is refused and logged,
// so no name from outside ever reaches a file elsewhere.
//
// Everything is synchronous on the loop thread except loadMusic, whose future completes in a later iteration.
// Bitmaps and sounds are cached: repeated calls give the same object (callers that edit a bitmap clone it).

#include "platform/assets/AssetType.h"
#include "platform/assets/Future.h"
#include "platform/display/BitmapData.h"
#include "platform/media/Sound.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::assets {

class Assets {
public:
    inline static const std::string DEFAULT_LIBRARY = "default";
    inline static const std::string MANIFEST = "manifest/default.json";

    // The root, ending in "/"; the program's folder until setRootPath.
    static std::string rootPath();
    // Replaces the root (and forgets the manifest and the caches).
    static void setRootPath(const std::string& root);
    // root + "manifest/default.json".
    static std::string libraryPath();

    static bool exists(const std::string& id, AssetType type = AssetType::BINARY);
    static std::optional<std::string> getText(const std::string& id);
    static std::optional<std::vector<uint8_t>> getBytes(const std::string& id);
    // Null (logged) when missing or not an image.
    static platform::display::BitmapDataPtr getBitmapData(const std::string& id, bool useCache = true);
    // Null (logged) when missing or not a sound.
    static platform::media::SoundPtr getSound(const std::string& id, bool useCache = true);
    // Reads and decodes the sound in a later loop iteration; the future fails with a text when it cannot.
    static Future<platform::media::SoundPtr> loadMusic(const std::string& id);

    // Drops the cached bitmaps and sounds.
    static void clearCache();

    // The file of an asset id, when the id is a safe relative path that the store lists.
    static std::optional<std::string> filePath(const std::string& id);
    // True for a relative path that stays inside the tree.
    static bool isSafeRelativePath(const std::string& path);

private:
    struct Entry {
        std::string path;
        AssetType type;
    };
    struct Library {
        bool loaded = false;
        bool hasManifest = false;
        std::string root;
        std::map<std::string, Entry> entries;
        std::map<std::string, platform::display::BitmapDataPtr> bitmaps;
        std::map<std::string, platform::media::SoundPtr> sounds;
    };
    static Library& library();
    static void ensureLoaded();
    static std::optional<Entry> find(const std::string& id, bool quiet = false);
};

} // namespace platform::assets
