#pragma once
// Writes the package of an exported game for tests: service replies and asset files under their packaged
// names ("assets/" + MD5 of the source text + suffix) and plain files by asset id, in a temporary tree that
// install() hands to the asset store. The tree is removed, and the store's root restored, when the writer goes.

#include <cstdint>
#include <string>
#include <vector>

namespace servicetest {

class PackageWriter {
public:
    PackageWriter();
    ~PackageWriter();
    PackageWriter(const PackageWriter&) = delete;
    PackageWriter& operator=(const PackageWriter&) = delete;

    // The tree's folder, ending in "/".
    const std::string& root() const { return _root; }

    // "assets/" + MD5(source) + suffix, computed here independently of the program's own function.
    static std::string packagedName(const std::string& source, const std::string& suffix);

    // The reply of a request whose URL (query and token included) is `url`.
    std::string reply(const std::string& url, const std::string& json);
    // An image as the image queue looks it up: by the path as queued.
    std::string image(const std::string& queuedPath, const std::vector<uint8_t>& png);
    std::string image(const std::string& queuedPath, const std::string& png);
    // A sound by its full URL (".mp3.ogg").
    std::string sound(const std::string& url, const std::string& bytes);
    // A bitmap-font descriptor by its definition path (".xml").
    std::string fontDefinition(const std::string& path, const std::string& xml);
    // Any file by its asset id ("assets/config/config.txt", "assets/sounds.json").
    void file(const std::string& id, const std::string& bytes);
    // Removes one asset again.
    void remove(const std::string& id);

    // Makes the tree the asset store's root (and forgets the store's caches).
    void install();

private:
    std::string _root;
    std::string _previousRoot;
    bool _installed = false;
};

} // namespace servicetest
