#pragma once
// Textures of vector rasters and bitmap data, kept per owner object until its content version (or raster scale)
// changes, so an unchanged object costs no upload. An image larger than the texture size limit is kept as
// several pieces. Small bitmaps are also kept in shared atlas pages, so a run of tiles or bitmaps of many small
// pictures draws from one texture (one draw call) in its painter's order; where the atlas could sample
// differently from a texture of the image's own (scaled, turned, smoothed or on a half pixel), the renderer asks
// for the image's own textures, made then. Owned by the renderer; its GL context must be current whenever the
// cache is touched.

#include "platform/display/GlTexture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::display {

class TextureCache {
public:
    // Bitmaps up to this many pixels a side (gutters not counted) go into atlas pages.
    static constexpr int ATLAS_ITEM_MAX = 254;
    // The side of an atlas page (lowered to the texture size limit), and how many pages may exist.
    static constexpr int ATLAS_PAGE_SIZE = 1024;
    static constexpr int ATLAS_PAGES_MAX = 8;

    // One part of the image: its pixels (x, y) .. (x + width, y + height) sit in texture `textureId` from texel
    // (texX, texY) on, in a texture of texWidth x texHeight texels. A piece owns its texture unless it lives
    // in an atlas page.
    struct Piece {
        GlTexture texture;
        GLuint textureId = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int texX = 0;
        int texY = 0;
        int texWidth = 0;
        int texHeight = 0;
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
        // The image's own textures; for an image in the atlas made on demand (see ownPieces).
        std::vector<Piece> pieces;
        bool piecesCurrent = false;
        uint64_t lastUsed = 0;
        std::weak_ptr<const void> life; // expired once the owner is gone
        bool hasLife = false;
        int page = -1; // the atlas page holding the pixels, or -1
        Piece atlas; // where in that page (no texture of its own)
        // Where every pixel shown is one opaque colour (a filled rectangle): its image pixels, empty when the
        // image is not so, and the premultiplied 0xAARRGGBB colour.
        int solidX = 0;
        int solidY = 0;
        int solidWidth = 0;
        int solidHeight = 0;
        uint32_t solidColor = 0;
        // One texel of that colour (see solidTexture), and the colour it holds.
        GlTexture solidTexel;
        uint32_t solidTexelColor = 0;
        // Where every pixel shown is opaque (any colours) and every other pixel transparent black: its image
        // pixels, empty when the image is not so. Drawn at alpha 1, that part needs no blending and the rest
        // changes nothing.
        int opaqueX = 0;
        int opaqueY = 0;
        int opaqueWidth = 0;
        int opaqueHeight = 0;

        // Whether the image pixels (x, y) .. (x + width, y + height) all lie in the opaque area.
        bool isOpaque(double x, double y, double width, double height) const
        {
            return opaqueWidth > 0 && x >= opaqueX && y >= opaqueY && x + width <= opaqueX + opaqueWidth &&
                   y + height <= opaqueY + opaqueHeight;
        }
    };

    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The entry of `owner` when it still holds `version` made at (scaleX, scaleY); null otherwise. `life`, when
    // given, guards against a new object at the address of a destroyed one. Marks the entry used.
    Entry* find(const void* owner, uint64_t version, double scaleX = 1, double scaleY = 1,
                const std::weak_ptr<const void>& life = {});
    // Uploads `width` x `height` 0xAARRGGBB pixels (`stride` pixels per row) as the content of `owner`, as they
    // are (straight or premultiplied, as the entry records). Returns the stored entry (without pieces when the
    // image is empty).
    Entry& store(const void* owner, uint64_t version, const uint32_t* pixels, int width, int height, int stride,
                 bool premultiplied, double scaleX = 1, double scaleY = 1, const std::weak_ptr<const void>& life = {});

    // The entry's own textures, uploaded from `pixels` (`stride` pixels a row, the stored content) when the
    // image so far lives in the atlas only.
    const std::vector<Piece>& ownPieces(Entry& e, const uint32_t* pixels, int stride);

    // A one-texel texture of the entry's solid colour (0 when it has no solid area): its solid area drawn from it
    // shows the same texels as from the whole image, without reading a texture the size of the area. Made on
    // first asking and kept with the entry; as an aid to the entry's own upload it is not counted in uploads().
    GLuint solidTexture(Entry& e);

    // Called once per rendered frame: drops entries whose owner is gone or that were not used for a while.
    void endFrame();
    // Forgets every texture without deleting it (the GL context is gone).
    void abandon();
    void clear();

    void setMaxTextureSize(int pixels) { _maxSize = pixels < 1 ? 1 : pixels; }
    int maxTextureSize() const { return _maxSize; }
    uint64_t uploads() const { return _uploads; }
    size_t size() const { return _entries.size(); }
    // Atlas pages in use (made and not emptied).
    int atlasPages() const;

private:
    // A page fills shelf by shelf; its space comes back only once every image in it is gone.
    struct Shelf {
        int y = 0;
        int height = 0;
        int used = 0;
    };
    struct Page {
        GlTexture texture;
        std::vector<Shelf> shelves;
        int top = 0; // first row no shelf covers
        int live = 0; // images held
    };

    static bool sameLife(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b);
    int pageSize() const { return _maxSize < ATLAS_PAGE_SIZE ? _maxSize : ATLAS_PAGE_SIZE; }
    bool fitsAtlas(int width, int height, bool premultiplied) const;
    // Finds room for a slot of `w` x `h` texels (gutters included); false when every page is full.
    bool allocateSlot(int w, int h, int& page, int& x, int& y);
    // Gives the entry's atlas slot (if any) back.
    void releaseSlot(Entry& e);
    void storeInAtlas(Entry& e, const uint32_t* pixels, int width, int height, int stride, int page, int x, int y);
    void storeInPieces(Entry& e, const uint32_t* pixels, int width, int height, int stride);

    std::unordered_map<const void*, Entry> _entries;
    std::vector<Page> _pages;
    std::vector<uint32_t> _scratch; // an image with its gutters, for one upload
    int _maxSize = 4096;
    uint64_t _frame = 1;
    uint64_t _uploads = 0;
};

} // namespace platform::display
