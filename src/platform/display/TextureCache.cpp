#include "platform/display/TextureCache.h"

#include <algorithm>

namespace platform::display {

namespace {
// Frames an entry may go unused before its textures are freed; an object scrolled out of a clip for a moment
// keeps its texture.
constexpr uint64_t KEEP_UNUSED_FRAMES = 120;
} // namespace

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
    if (width <= 0 || height <= 0 || !pixels) {
        e.width = e.height = 0;
        e.pieces.clear();
        return e;
    }
    // Keep the existing textures when the layout of pieces stays, so a changed bitmap reuses its storage.
    int columns = (width + _maxSize - 1) / _maxSize;
    int rows = (height + _maxSize - 1) / _maxSize;
    if (e.width != width || e.height != height || e.pieces.size() != size_t(columns * rows)) {
        e.pieces.clear();
        e.pieces.resize(size_t(columns * rows));
    }
    e.width = width;
    e.height = height;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            Piece& piece = e.pieces[size_t(row * columns + col)];
            piece.x = col * _maxSize;
            piece.y = row * _maxSize;
            int w = std::min(_maxSize, width - piece.x);
            int h = std::min(_maxSize, height - piece.y);
            const uint32_t* start = pixels + size_t(piece.y) * size_t(stride) + size_t(piece.x);
            piece.texture.upload(start, w, h, stride);
            ++_uploads;
        }
    }
    return e;
}

void TextureCache::endFrame()
{
    for (auto it = _entries.begin(); it != _entries.end();) {
        const Entry& e = it->second;
        bool gone = e.hasLife && e.life.expired();
        if (gone || _frame - e.lastUsed > KEEP_UNUSED_FRAMES) {
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
    ++_frame;
}

void TextureCache::abandon()
{
    for (auto& [owner, e] : _entries) {
        for (auto& piece : e.pieces) piece.texture.abandon();
    }
    _entries.clear();
}

} // namespace platform::display
