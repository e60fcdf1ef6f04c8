#pragma once
// Textures of vector rasters and bitmap data, kept per owner object until its content version (or raster scale)
// changes, so an unchanged object costs no upload. An image larger than the texture size limit is kept as
// several pieces. Owned by the renderer; its GL context must be current whenever the cache is touched.

#include "platform/display/GlTexture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::display {

class TextureCache {
public:
    // One texture holding the image's pixels from (x, y) on; its size is the texture's.
    struct Piece {
        GlTexture texture;
        int x = 0;
        int y = 0;
    };
    struct Entry {
        uint64_t version = 0;
        double scaleX = 1; // the raster scale the pixels were made for (vector content)
        double scaleY = 1;
        double offsetX = 0; // where the image's top-left pixel sits in the owner's coordinates, unscaled
        double offsetY = 0;
        int width = 0;
        int height = 0;
        bool straight = false; // pixels uploaded as given, not premultiplied
        std::vector<Piece> pieces;
        uint64_t lastUsed = 0;
        std::weak_ptr<const void> life; // expired once the owner is gone
        bool hasLife = false;
    };

    // The entry of `owner` when it still holds `version` made at (scaleX, scaleY); null otherwise. `life`, when
    // given, guards against a new object at the address of a destroyed one. Marks the entry used.
    Entry* find(const void* owner, uint64_t version, double scaleX = 1, double scaleY = 1,
                const std::weak_ptr<const void>& life = {});
    // Uploads `width` x `height` 0xAARRGGBB pixels (`stride` pixels per row) as the content of `owner`, as they
    // are (straight or premultiplied, as the entry records). Returns the stored entry (without pieces when the
    // image is empty).
    Entry& store(const void* owner, uint64_t version, const uint32_t* pixels, int width, int height, int stride,
                 bool premultiplied, double scaleX = 1, double scaleY = 1, const std::weak_ptr<const void>& life = {});

    // Called once per rendered frame: drops entries whose owner is gone or that were not used for a while.
    void endFrame();
    // Forgets every texture without deleting it (the GL context is gone).
    void abandon();
    void clear() { _entries.clear(); }

    void setMaxTextureSize(int pixels) { _maxSize = pixels < 1 ? 1 : pixels; }
    int maxTextureSize() const { return _maxSize; }
    uint64_t uploads() const { return _uploads; }
    size_t size() const { return _entries.size(); }

private:
    static bool sameLife(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b);

    std::unordered_map<const void*, Entry> _entries;
    int _maxSize = 4096;
    uint64_t _frame = 1;
    uint64_t _uploads = 0;
};

} // namespace platform::display
