#include "platform/display/TextureCache.h"

#include <algorithm>

namespace platform::display {

namespace {
// Frames an entry may go unused before its textures are freed; an object scrolled out of a clip for a moment
// keeps its texture.
constexpr uint64_t KEEP_UNUSED_FRAMES = 120;
// Texels around each atlas image repeating its edge, so smoothed sampling at the edge reads what a texture of
// its own would give with clamped edges.
constexpr int GUTTER = 1;

// Records in `e` the rectangle of `pixels` whose pixels are all opaque when every other pixel is fully
// transparent black, and, when that rectangle holds one colour (a filled rectangle), that colour; leaves them
// empty otherwise. Stops at the first pixel that rules the rectangle out.
void findOpaqueArea(TextureCache::Entry& e, const uint32_t* pixels, int width, int height, int stride)
{
    e.solidX = e.solidY = e.solidWidth = e.solidHeight = 0;
    e.solidColor = 0;
    e.opaqueX = e.opaqueY = e.opaqueWidth = e.opaqueHeight = 0;
    int left = 0, right = 0, top = -1, bottom = -1;
    uint32_t color = 0;
    bool oneColor = true;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(stride);
        int x = 0;
        while (x < width && row[x] == 0) ++x;
        if (x < width && (row[x] >> 24) == 0) return;
        if (x == width) {
            if (top >= 0 && bottom < 0) bottom = y;
            continue;
        }
        if (top < 0) {
            top = y;
            left = x;
            color = row[x];
            right = x;
            while (right < width && (row[right] >> 24) == 0xFF) ++right;
            if (right == x) return;
        } else if (bottom >= 0 || x != left) {
            return;
        }
        for (int at = left; at < right; ++at) {
            const uint32_t p = row[at];
            if ((p >> 24) != 0xFF) return;
            oneColor = oneColor && p == color;
        }
        for (int rest = right; rest < width; ++rest)
            if (row[rest] != 0) return;
    }
    if (top < 0) return;
    if (bottom < 0) bottom = height;
    e.opaqueX = left;
    e.opaqueY = top;
    e.opaqueWidth = right - left;
    e.opaqueHeight = bottom - top;
    if (!oneColor) return;
    e.solidX = left;
    e.solidY = top;
    e.solidWidth = right - left;
    e.solidHeight = bottom - top;
    e.solidColor = color;
}

} // namespace

TextureCache::~TextureCache() = default;

bool TextureCache::sameLife(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

TextureCache::Entry* TextureCache::find(const void* owner, uint64_t version, double scaleX, double scaleY,
                                        const std::weak_ptr<const void>& life)
{
    auto it = _entries.find(owner);
    if (it == _entries.end()) return nullptr;
    Entry& e = it->second;
    bool hasLife = !life.expired();
    if (e.hasLife != hasLife || (hasLife && !sameLife(e.life, life))) return nullptr;
    if (e.version != version || e.scaleX != scaleX || e.scaleY != scaleY) return nullptr;
    e.lastUsed = _frame;
    return &e;
}

bool TextureCache::fitsAtlas(int width, int height, bool premultiplied) const
{
    // Only bitmap data (straight pixels): rasters are mostly large and change scale.
    return !premultiplied && width <= ATLAS_ITEM_MAX && height <= ATLAS_ITEM_MAX &&
           width + 2 * GUTTER <= pageSize() / 4 && height + 2 * GUTTER <= pageSize() / 4;
}

TextureCache::Entry& TextureCache::store(const void* owner, uint64_t version, const uint32_t* pixels, int width,
                                         int height, int stride, bool premultiplied, double scaleX, double scaleY,
                                         const std::weak_ptr<const void>& life)
{
    Entry& e = _entries[owner];
    e.version = version;
    e.scaleX = scaleX;
    e.scaleY = scaleY;
    e.offsetX = e.offsetY = 0;
    e.life = life;
    e.hasLife = !life.expired();
    e.lastUsed = _frame;
    e.straight = !premultiplied;
    e.solidWidth = e.solidHeight = 0;
    e.opaqueWidth = e.opaqueHeight = 0;
    // Rasters of vector drawings are often one filled rectangle (a background) that can be drawn as a clear;
    // opaque pictures and opaque rectangles of a picture need no blending.
    if (width > 0 && height > 0 && pixels) findOpaqueArea(e, pixels, width, height, stride);
    if (width <= 0 || height <= 0 || !pixels) {
        releaseSlot(e);
        e.width = e.height = 0;
        e.pieces.clear();
        e.piecesCurrent = true;
        return e;
    }
    if (fitsAtlas(width, height, premultiplied)) {
        // The same size keeps its slot; otherwise a new one, the old one given back.
        if (e.page >= 0 && e.width == width && e.height == height) {
            storeInAtlas(e, pixels, width, height, stride, e.page, e.atlas.texX - GUTTER, e.atlas.texY - GUTTER);
            return e;
        }
        releaseSlot(e);
        int page = 0, x = 0, y = 0;
        if (allocateSlot(width + 2 * GUTTER, height + 2 * GUTTER, page, x, y)) {
            storeInAtlas(e, pixels, width, height, stride, page, x, y);
            return e;
        }
    } else {
        releaseSlot(e);
    }
    e.width = width;
    e.height = height;
    storeInPieces(e, pixels, width, height, stride);
    return e;
}

GLuint TextureCache::solidTexture(Entry& e)
{
    if (e.solidWidth <= 0 || e.solidHeight <= 0) return 0;
    if (!e.solidTexel.id() || e.solidTexelColor != e.solidColor) {
        e.solidTexel.upload(&e.solidColor, 1, 1, 1);
        e.solidTexelColor = e.solidColor;
    }
    return e.solidTexel.id();
}

const std::vector<TextureCache::Piece>& TextureCache::ownPieces(Entry& e, const uint32_t* pixels, int stride)
{
    if (!e.piecesCurrent && e.width > 0 && pixels) storeInPieces(e, pixels, e.width, e.height, stride);
    return e.pieces;
}

void TextureCache::storeInAtlas(Entry& e, const uint32_t* pixels, int width, int height, int stride, int page, int x,
                                int y)
{
    // The image with its edge rows and columns repeated once around it, uploaded in one call.
    const int w = width + 2 * GUTTER;
    const int h = height + 2 * GUTTER;
    _scratch.resize(size_t(w) * size_t(h));
    for (int row = 0; row < h; ++row) {
        int sourceRow = std::clamp(row - GUTTER, 0, height - 1);
        const uint32_t* from = pixels + size_t(sourceRow) * size_t(stride);
        uint32_t* to = _scratch.data() + size_t(row) * size_t(w);
        to[0] = from[0];
        std::copy(from, from + width, to + GUTTER);
        to[w - 1] = from[width - 1];
    }
    Page& p = _pages[size_t(page)];
    p.texture.uploadRegion(x, y, _scratch.data(), w, h, w);
    ++_uploads;
    if (e.page != page) ++p.live;
    e.page = page;
    e.width = width;
    e.height = height;
    // Own textures, if any, now hold old pixels: they are refreshed when next asked for.
    e.piecesCurrent = false;
    Piece& piece = e.atlas;
    piece.textureId = p.texture.id();
    piece.x = piece.y = 0;
    piece.width = width;
    piece.height = height;
    piece.texX = x + GUTTER;
    piece.texY = y + GUTTER;
    piece.texWidth = p.texture.width();
    piece.texHeight = p.texture.height();
}

void TextureCache::storeInPieces(Entry& e, const uint32_t* pixels, int width, int height, int stride)
{
    // Keep the existing textures when the layout of pieces stays, so a changed bitmap reuses its storage.
    int columns = (width + _maxSize - 1) / _maxSize;
    int rows = (height + _maxSize - 1) / _maxSize;
    bool sameLayout = e.pieces.size() == size_t(columns * rows) && !e.pieces.empty() &&
                      e.pieces.back().x + e.pieces.back().width == width &&
                      e.pieces.back().y + e.pieces.back().height == height;
    if (!sameLayout) {
        e.pieces.clear();
        e.pieces.resize(size_t(columns * rows));
    }
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            Piece& piece = e.pieces[size_t(row * columns + col)];
            piece.x = col * _maxSize;
            piece.y = row * _maxSize;
            int w = std::min(_maxSize, width - piece.x);
            int h = std::min(_maxSize, height - piece.y);
            const uint32_t* start = pixels + size_t(piece.y) * size_t(stride) + size_t(piece.x);
            piece.texture.upload(start, w, h, stride);
            piece.textureId = piece.texture.id();
            piece.width = piece.texWidth = w;
            piece.height = piece.texHeight = h;
            piece.texX = piece.texY = 0;
            ++_uploads;
        }
    }
    e.piecesCurrent = true;
}

bool TextureCache::allocateSlot(int w, int h, int& page, int& x, int& y)
{
    const int side = pageSize();
    for (size_t i = 0; i <= _pages.size() && i < size_t(ATLAS_PAGES_MAX); ++i) {
        if (i == _pages.size()) {
            // A new page, left uninitialised: only unsmoothed quads whose pixel centres fall inside a slot's own
            // texels sample the atlas, so texels outside the slots are never read (filling the page first cost
            // a sixth of the program's start on a software rasteriser).
            _pages.emplace_back();
            _pages.back().texture.allocate(side, side);
        }
        Page& p = _pages[i];
        // The lowest shelf the slot fits without wasting more than half the shelf's height.
        Shelf* best = nullptr;
        for (auto& shelf : p.shelves) {
            if (h > shelf.height || h * 2 < shelf.height || shelf.used + w > side) continue;
            if (!best || shelf.height < best->height) best = &shelf;
        }
        if (!best && p.top + h <= side) {
            p.shelves.push_back({p.top, h, 0});
            p.top += h;
            best = &p.shelves.back();
        }
        if (!best) continue;
        page = int(i);
        x = best->used;
        y = best->y;
        best->used += w;
        return true;
    }
    return false;
}

void TextureCache::releaseSlot(Entry& e)
{
    if (e.page < 0) return;
    Page& p = _pages[size_t(e.page)];
    e.page = -1;
    e.atlas = Piece{};
    if (--p.live > 0) return;
    // Empty: the whole page is free again (its texture stays for the next images).
    p.live = 0;
    p.shelves.clear();
    p.top = 0;
}

int TextureCache::atlasPages() const
{
    int n = 0;
    for (const auto& p : _pages)
        if (p.live > 0) ++n;
    return n;
}

void TextureCache::endFrame()
{
    for (auto it = _entries.begin(); it != _entries.end();) {
        Entry& e = it->second;
        bool gone = e.hasLife && e.life.expired();
        if (gone || _frame - e.lastUsed > KEEP_UNUSED_FRAMES) {
            releaseSlot(e);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
    ++_frame;
}

void TextureCache::clear()
{
    _entries.clear();
    _pages.clear();
}

void TextureCache::abandon()
{
    for (auto& [owner, e] : _entries) {
        for (auto& piece : e.pieces) piece.texture.abandon();
        e.solidTexel.abandon();
    }
    for (auto& p : _pages) p.texture.abandon();
    _entries.clear();
    _pages.clear();
}

} // namespace platform::display
