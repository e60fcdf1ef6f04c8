/*
 * Resolves asset ids to files under one root and loads them as bytes, text, bitmaps or sounds.
 * Lookups go through find, which checks the id, reads the manifest on first use and then answers
 * from the manifest's entries or, without a manifest, from the file tree. All state sits in one
 * Library object shared by the whole program and used without a lock. The bitmap and sound getters
 * ask their cache before find and store only successful results.
 */
#include "platform/assets/Assets.h"

#include "platform/app/Application.h"
#include "platform/app/LoopQueue.h"
#include "platform/runtime/Log.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <sys/stat.h>

namespace platform::assets {

namespace {

// Fills `out` in 64 KiB blocks until fread returns 0. That can mean the end or an error, which
// ferror tells apart. An empty file succeeds with no bytes; after a read error `out` may hold a
// partial file, so the result must be checked.
bool readFile(const std::string& path, std::vector<uint8_t>& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) out.insert(out.end(), buffer, buffer + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

Assets::Library& Assets::library()
{
    static Library lib;
    return lib;
}

std::string Assets::rootPath()
{
    auto& lib = library();
    // An empty root means none has been chosen, so setRootPath("") brings back the program's
    // folder at the next call.
    if (lib.root.empty()) lib.root = platform::app::Application::basePath();
    return lib.root;
}

void Assets::setRootPath(const std::string& root)
{
    auto& lib = library();
    // Assigning a fresh Library also clears `loaded`, so the next lookup reads the manifest under
    // the new root.
    lib = Library();
    // File names are made by plain concatenation, so "/data/game" has to become "/data/game/".
    lib.root = root.empty() || root.back() == '/' ? root : root + "/";
}

std::string Assets::libraryPath()
{
    return rootPath() + MANIFEST;
}

bool Assets::isSafeRelativePath(const std::string& path)
{
    if (path.empty() || path.front() == '/') return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F || c == '\\') return false;
    size_t start = 0;
    // Whole segments are compared: "a/../b" fails on "..", "a//b" and "a/" fail on an empty
    // segment, while a name like "..a" passes.
    for (;;) {
        size_t end = path.find('/', start);
        std::string segment = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

void Assets::ensureLoaded()
{
    auto& lib = library();
    if (lib.loaded) return;
    // Called for its side effect: it fills lib.root, which the code below and the callers of find
    // read directly.
    rootPath();
    // Set before reading, so a missing or broken manifest is tried and logged once instead of at
    // every lookup.
    lib.loaded = true;
    std::vector<uint8_t> bytes;
    if (!readFile(lib.root + MANIFEST, bytes)) {
        QLOG("WARNING: no asset manifest at ", lib.root + MANIFEST, "; assets are the files of the tree");
        return;
    }
    // With exceptions switched off, malformed JSON comes back as a discarded value, tested next.
    auto manifest = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object() || !manifest.contains("assets") ||
        !manifest["assets"].is_array()) {
        QLOG("ERROR: asset manifest ", lib.root + MANIFEST, " is unreadable; assets are the files of the tree");
        return;
    }
    // An empty "assets" array still counts as a manifest: then no id exists, and the file tree is
    // not consulted.
    lib.hasManifest = true;
    for (const auto& item : manifest["assets"]) {
        if (!item.is_object() || !item.contains("id") || !item["id"].is_string()) {
            QLOG("ERROR: asset manifest entry without an id skipped");
            continue;
        }
        std::string id = item["id"].get<std::string>();
        std::string path = item.contains("path") && item["path"].is_string() ? item["path"].get<std::string>() : id;
        if (!isSafeRelativePath(id) || !isSafeRelativePath(path)) {
            QLOG("ERROR: asset manifest entry leaves the asset tree, skipped: ", id);
            continue;
        }
        AssetType type = assetTypeFromPath(path);
        if (item.contains("type") && item["type"].is_string()) {
            auto named = assetTypeFromName(item["type"].get<std::string>());
            if (named)
                type = *named;
            else
                QLOG("ERROR: asset manifest entry ", id, " has an unknown type; taken from its name");
        }
        // When an id is repeated, the later entry replaces the earlier one.
        lib.entries[id] = Entry{path, type};
    }
}

// `quiet` silences only the report of a missing asset; a refused id is logged either way.
std::optional<Assets::Entry> Assets::find(const std::string& id, bool quiet)
{
    if (!isSafeRelativePath(id)) {
        QLOG("ERROR: asset id refused, it leaves the asset tree: ", id);
        return std::nullopt;
    }
    ensureLoaded();
    auto& lib = library();
    if (lib.hasManifest) {
        auto it = lib.entries.find(id);
        if (it == lib.entries.end()) {
            if (!quiet) QLOG("ERROR: there is no asset with the id ", id);
            return std::nullopt;
        }
        // A listed entry is returned without looking at the disk, so exists can be true for a file
        // that getBytes then fails to read.
        return it->second;
    }
    if (!isRegularFile(lib.root + id)) {
        if (!quiet) QLOG("ERROR: there is no asset with the id ", id);
        return std::nullopt;
    }
    return Entry{id, assetTypeFromPath(id)};
}

std::optional<std::string> Assets::filePath(const std::string& id)
{
    auto entry = find(id, true);
    if (!entry) return std::nullopt;
    return library().root + entry->path;
}

bool Assets::exists(const std::string& id, AssetType type)
{
    auto entry = find(id, true);
    return entry && assetTypeMatches(entry->type, type);
}

std::optional<std::vector<uint8_t>> Assets::getBytes(const std::string& id)
{
    auto entry = find(id);
    if (!entry) return std::nullopt;
    std::vector<uint8_t> bytes;
    if (!readFile(library().root + entry->path, bytes)) {
        QLOG("ERROR: cannot read asset ", id);
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> Assets::getText(const std::string& id)
{
    auto bytes = getBytes(id);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

platform::display::BitmapDataPtr Assets::getBitmapData(const std::string& id, bool useCache)
{
    auto& lib = library();
    if (useCache) {
        auto it = lib.bitmaps.find(id);
        if (it != lib.bitmaps.end()) return it->second;
    }
    auto bytes = getBytes(id);
    if (!bytes) return nullptr;
    auto bitmap = platform::display::BitmapData::decode(*bytes);
    if (!bitmap) {
        QLOG("ERROR: asset ", id, " is not an image");
        return nullptr;
    }
    // The key is the id, so two ids that name the same path are decoded and held separately. With
    // useCache false the cache is neither read nor changed.
    if (useCache) lib.bitmaps[id] = bitmap;
    return bitmap;
}

platform::media::SoundPtr Assets::getSound(const std::string& id, bool useCache)
{
    auto& lib = library();
    if (useCache) {
        auto it = lib.sounds.find(id);
        if (it != lib.sounds.end()) return it->second;
    }
    auto bytes = getBytes(id);
    if (!bytes) return nullptr;
    auto sound = platform::media::Sound::fromBytes(bytes->data(), bytes->size(), id);
    if (!sound) return nullptr;
    if (useCache) lib.sounds[id] = sound;
    return sound;
}

Future<platform::media::SoundPtr> Assets::loadMusic(const std::string& id)
{
    Future<platform::media::SoundPtr> future;
    // The captured future shares its state with the one returned, so completing it here reaches
    // the caller's handlers. Even a sound that is already cached is delivered through the queue,
    // which gives the caller time to add them.
    platform::app::LoopQueue::post([future, id]() mutable {
        auto sound = getSound(id);
        if (sound)
            future.complete(sound);
        else
            future.fail("cannot load music asset " + id);
    });
    return future;
}

void Assets::clearCache()
{
    // Only the cache's references go. A bitmap still held elsewhere lives on, and the next request
    // decodes a second object.
    library().bitmaps.clear();
    library().sounds.clear();
}

} // namespace platform::assets
