/*
 * Keeps a bitmap as straight 0xAARRGGBB pixels in main memory and decodes, edits, composites and
 * PNG-encodes them. Rectangles are turned by pixelSpan into clipped pixel ranges, and the editing
 * methods pass colours through fixAlpha before storing them. After their writes they call
 * changed() once, not per pixel. A refused size or dispose leaves a 0 x 0 bitmap without pixels,
 * which the methods treat as nothing to do. Code that writes through mutableData() has to call
 * markChanged() itself.
 */
#include "platform/display/BitmapData.h"

#include "platform/display/ArgbPixel.h"
#include "platform/display/RenderToBitmap.h"
#include "platform/runtime/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::display {

using namespace ArgbPixel;

namespace {

// Largest side and area accepted; beyond them a bitmap would not fit any texture and risks exhausting memory.
constexpr int MAX_SIDE = 16384;
// 1 << 26 is 67,108,864 pixels, or 256 MiB at four bytes each. 8192 x 8192 just fits; 16384 x
// 16384 passes the side limit but not this one.
constexpr int64_t MAX_AREA = int64_t(1) << 26;

// A coordinate as an int, with NaN and huge values pinned so later arithmetic cannot overflow.
int toPixel(double v)
{
    // Only NaN differs from itself. It has to be caught first, because clamp would pass it through
    // and converting it to int is undefined.
    if (!(v == v)) return 0;
    constexpr double LIMIT = 1 << 30;
    return int(std::clamp(v, -LIMIT, LIMIT));
}

// Composites straight colour `src` over straight colour `dst` with `mode`. Colours are mixed premultiplied;
// alpha is always source-over, so the modes other than NORMAL only change how colours combine.
uint32_t blendPixel(uint32_t dst, uint32_t src, BlendMode mode)
{
    uint32_t sa8 = alpha(src);
    // An opaque source replaces the destination only in NORMAL; the other modes still need both
    // colours, so they can skip only a fully transparent source. The comparison with SCREEN
    // depends on the order of the enum: modes after it take the NORMAL shortcuts.
    if (mode == BlendMode::NORMAL || mode > BlendMode::SCREEN) {
        if (sa8 == 255) return src;
        if (sa8 == 0) return dst;
    } else if (sa8 == 0) {
        return dst;
    }
    double sa = sa8 / 255.0;
    double da = alpha(dst) / 255.0;
    // Source-over coverage: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
    double outA = sa + da * (1 - sa);
    if (outA <= 0) return 0;
    // Works on one channel: premultiplies both sides, combines them, then divides by the result's
    // alpha to get back to straight colour. In NORMAL mode 0x80FF0000 over 0xFF0000FF gives
    // 0xFF80007F: red 128/255, blue 1 - 128/255.
    auto mix = [&](uint32_t sc8, uint32_t dc8) {
        double s = sc8 / 255.0 * sa;
        double d = dc8 / 255.0 * da;
        double c;
        switch (mode) {
        case BlendMode::ADD:
            c = s + d;
            break;
        case BlendMode::SUBTRACT:
            c = d - s;
            break;
        case BlendMode::MULTIPLY:
            // Only the share covered by both colours is multiplied. The other two terms keep the
            // source where the destination is transparent, and the destination where the source
            // is.
            c = s * d + s * (1 - da) + d * (1 - sa);
            break;
        case BlendMode::SCREEN:
            c = s + d - s * d;
            break;
        default:
            c = s + d * (1 - sa);
            break;
        }
        // A premultiplied channel must lie between 0 and its alpha. ADD can go above and SUBTRACT
        // below: with opaque pixels 200 + 100 ends at 255 and 100 - 200 at 0.
        c = std::clamp(c, 0.0, outA);
        return uint32_t(std::lround(c / outA * 255));
    };
    return pack(uint32_t(std::lround(outA * 255)), mix(red(src), red(dst)), mix(green(src), green(dst)),
                mix(blue(src), blue(dst)));
}

// Bilinear sample at source position (px, py) (pixel centres at +0.5), clamped to the edges, mixed premultiplied.
uint32_t sampleBilinear(const uint32_t* pixels, int w, int h, double px, double py)
{
    // Moves pixel centres onto whole numbers: px = 2.5 gives fx = 2 and reads column 2 alone, px =
    // 3 gives 2.5 and mixes columns 2 and 3 equally.
    double fx = px - 0.5, fy = py - 0.5;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    double tx = fx - x0, ty = fy - y0;
    // x1 and y1 must be taken before x0 and y0 are clamped. At px = 0.2, x0 is -1 and x1 is 0, so
    // both end on column 0; clamping x0 first would make x1 column 1 and blend it in at the edge.
    int x1 = std::clamp(x0 + 1, 0, w - 1), y1 = std::clamp(y0 + 1, 0, h - 1);
    x0 = std::clamp(x0, 0, w - 1);
    y0 = std::clamp(y0, 0, h - 1);
    // Premultiplying gives each neighbour's colour the weight of its alpha, so the colour stored
    // in a fully transparent pixel does not bleed into visible edges.
    uint32_t p[4] = {premultiply(pixels[y0 * w + x0]), premultiply(pixels[y0 * w + x1]),
                     premultiply(pixels[y1 * w + x0]), premultiply(pixels[y1 * w + x1])};
    double wt[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    auto channel = [&](int shift) {
        double v = 0;
        for (int i = 0; i < 4; ++i) v += ((p[i] >> shift) & 0xFF) * wt[i];
        return std::min(255u, uint32_t(std::lround(v)));
    };
    return unpremultiply(pack(channel(24), channel(16), channel(8), channel(0)));
}

// An SDL stream appending to a byte vector (SDL has no growable memory stream).
struct VectorStream {
    std::vector<uint8_t>* bytes;
    // May lie beyond the end of `bytes` after a seek; the vector grows only when something is
    // written there.
    size_t position;
};

Sint64 streamSize(SDL_RWops* rw)
{
    return Sint64(static_cast<VectorStream*>(rw->hidden.unknown.data1)->bytes->size());
}

Sint64 streamSeek(SDL_RWops* rw, Sint64 offset, int whence)
{
    auto* s = static_cast<VectorStream*>(rw->hidden.unknown.data1);
    Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(s->position) : Sint64(s->bytes->size());
    Sint64 target = base + offset;
    // SDL_SetError returns -1, which is also what a failed seek has to return.
    if (target < 0) return SDL_SetError("seek before the start");
    s->position = size_t(target);
    return target;
}

// The stream is for writing only, so a read reports zero objects.
size_t streamRead(SDL_RWops*, void*, size_t, size_t)
{
    return 0;
}

size_t streamWrite(SDL_RWops* rw, const void* data, size_t size, size_t count)
{
    auto* s = static_cast<VectorStream*>(rw->hidden.unknown.data1);
    size_t n = size * count;
    // Grows only when the write passes the end, so going back to patch earlier bytes overwrites
    // them in place. A gap left by a seek is filled with zeros.
    if (s->position + n > s->bytes->size()) s->bytes->resize(s->position + n);
    std::memcpy(s->bytes->data() + s->position, data, n);
    s->position += n;
    // SDL expects the number of objects written, not of bytes.
    return count;
}

int streamClose(SDL_RWops* rw)
{
    // Frees only the SDL structure. The VectorStream and its vector belong to encodePNG.
    SDL_FreeRW(rw);
    return 0;
}

} // namespace

// Zero and negative sizes are refused silently, oversized ones with a log line. The area is
// computed in 64 bits.
bool BitmapData::acceptsSize(int width, int height)
{
    if (width <= 0 || height <= 0) return false;
    if (width > MAX_SIDE || height > MAX_SIDE || int64_t(width) * height > MAX_AREA) {
        QLOG("ERROR: bitmap of ", width, " x ", height, " is too large; an empty bitmap is used instead");
        return false;
    }
    return true;
}

// A refused size does not throw: the object exists but is empty, so a caller that needs the exact
// size has to compare width and height, as decode does.
BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor) : _transparent(transparent)
{
    if (!acceptsSize(width, height)) return;
    _width = width;
    _height = height;
    _pixels.assign(size_t(width) * size_t(height), fixAlpha(fillColor));
}

// Gives the pixels no chosen colour, so whoever creates such a bitmap must write all of them
// before they are read. decode and clone overwrite the whole buffer.
BitmapData::BitmapData(int width, int height, bool transparent, Unfilled) : _transparent(transparent)
{
    if (!acceptsSize(width, height)) return;
    _width = width;
    _height = height;
    _pixels.resize(size_t(width) * size_t(height));
}

std::shared_ptr<BitmapData> BitmapData::create(int width, int height, bool transparent, uint32_t fillColor)
{
    return std::make_shared<BitmapData>(width, height, transparent, fillColor);
}

std::shared_ptr<BitmapData> BitmapData::unfilled(int width, int height, bool transparent)
{
    return std::make_shared<BitmapData>(width, height, transparent, Unfilled{});
}

std::shared_ptr<BitmapData> BitmapData::decode(const uint8_t* bytes, size_t size)
{
    // The upper limit is there because SDL takes the size as an int.
    if (!bytes || size == 0 || size > size_t(std::numeric_limits<int>::max())) {
        QLOG("ERROR: cannot decode an image of ", size, " bytes");
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, int(size));
    // The 1 makes SDL_image close the stream even when loading fails, so `rw` is not closed here.
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        QLOG("ERROR: image bytes could not be decoded: ", IMG_GetError());
        return nullptr;
    }
    // Pictures with an alpha channel of their own (most) are converted straight into the bitmap's pixels: no
    // second surface and no copy of it. Palettes and colour keys take SDL's surface conversion, which applies
    // them.
    const Uint32 format = loaded->format->format;
    if (SDL_BITSPERPIXEL(format) == 32 && SDL_ISPIXELFORMAT_ALPHA(format) && !SDL_HasColorKey(loaded)) {
        auto result = unfilled(loaded->w, loaded->h, true);
        // A size beyond the limits gives an empty bitmap; converting into it would write past its
        // buffer. The surface still has to be freed on this way out.
        if (result->width() != loaded->w || result->height() != loaded->h) {
            SDL_FreeSurface(loaded);
            return nullptr;
        }
        SDL_LockSurface(loaded);
        // ARGB8888 is defined on the 32-bit value, so it matches 0xAARRGGBB whatever the byte
        // order. The source rows use SDL's pitch, which may include padding; the bitmap's rows are
        // packed at width * 4.
        const int converted = SDL_ConvertPixels(loaded->w, loaded->h, format, loaded->pixels, loaded->pitch,
                                                SDL_PIXELFORMAT_ARGB8888, result->_pixels.data(), loaded->w * 4);
        SDL_UnlockSurface(loaded);
        SDL_FreeSurface(loaded);
        if (converted != 0) {
            QLOG("ERROR: decoded image could not be converted: ", SDL_GetError());
            return nullptr;
        }
        return result;
    }
    // The conversion makes a new surface, so the loaded one can be freed before the result is even
    // tested. A picture without alpha comes out opaque.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        QLOG("ERROR: decoded image could not be converted: ", SDL_GetError());
        return nullptr;
    }
    auto result = unfilled(argb->w, argb->h, true);
    if (result->width() != argb->w || result->height() != argb->h) {
        SDL_FreeSurface(argb);
        return nullptr;
    }
    SDL_LockSurface(argb);
    // Copied row by row because the surface's pitch may be larger than width * 4.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(result->_pixels.data() + size_t(y) * argb->w,
                    static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch, size_t(argb->w) * 4);
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return result;
}

uint32_t BitmapData::getPixel32(int x, int y) const
{
    // Outside positions read as transparent black. copyPixels relies on this where its alpha
    // bitmap does not reach.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    return _pixels[size_t(y) * _width + x];
}

void BitmapData::setPixel(int x, int y, uint32_t rgb)
{
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    uint32_t& p = _pixels[size_t(y) * _width + x];
    // Keeps the pixel's present alpha, so setting a colour on a fully transparent pixel does not
    // make it visible; setPixel32 replaces the alpha too.
    p = fixAlpha((p & 0xFF000000u) | (rgb & 0xFFFFFF));
    changed();
}

void BitmapData::setPixel32(int x, int y, uint32_t argb)
{
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    _pixels[size_t(y) * _width + x] = fixAlpha(argb);
    changed();
}

bool BitmapData::pixelSpan(const geom::Rectangle& r, int& left, int& top, int& right, int& bottom) const
{
    // Written as a negated comparison so that a NaN size is rejected as well.
    if (isEmpty() || !(r.width > 0) || !(r.height > 0)) return false;
    // A pixel belongs to the rectangle when its centre does; integer rectangles cover exactly their pixels.
    left = std::max(0, toPixel(std::ceil(r.x - 0.5)));
    top = std::max(0, toPixel(std::ceil(r.y - 0.5)));
    right = std::min(_width, toPixel(std::ceil(r.x + r.width - 0.5)));
    bottom = std::min(_height, toPixel(std::ceil(r.y + r.height - 0.5)));
    // Also false for a rectangle too thin to hold a pixel centre, such as x = 0.6 with width 0.5.
    return left < right && top < bottom;
}

void BitmapData::fillRect(const geom::Rectangle& rect, uint32_t argb)
{
    int l, t, r, b;
    if (!pixelSpan(rect, l, t, r, b)) return;
    uint32_t v = fixAlpha(argb);
    for (int y = t; y < b; ++y) std::fill_n(_pixels.begin() + ptrdiff_t(size_t(y) * _width + l), r - l, v);
    changed();
}

void BitmapData::floodFill(int x, int y, uint32_t argb)
{
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    uint32_t from = _pixels[size_t(y) * _width + x];
    uint32_t to = fixAlpha(argb);
    // Needed for the loop to end: if both colours were equal, filled pixels would still match and
    // be seeded again without end.
    if (from == to) return;
    // Scan-line fill: each popped seed fills its whole run, then seeds the runs above and below it.
    std::vector<std::pair<int, int>> seeds{{x, y}};
    while (!seeds.empty()) {
        auto [sx, sy] = seeds.back();
        seeds.pop_back();
        uint32_t* row = _pixels.data() + size_t(sy) * _width;
        // A run can be seeded more than once, for example from the rows above and below; a seed
        // that has already been filled is dropped here.
        if (row[sx] != from) continue;
        int l = sx, r = sx;
        while (l > 0 && row[l - 1] == from) --l;
        while (r + 1 < _width && row[r + 1] == from) ++r;
        std::fill(row + l, row + r + 1, to);
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= _height) continue;
            const uint32_t* other = _pixels.data() + size_t(ny) * _width;
            bool inRun = false;
            // Seeds only the first pixel of each matching run between l and r: for match, match,
            // other, match it adds the first and the fourth. Looking no further than l and r means
            // the fill does not pass diagonally.
            for (int i = l; i <= r; ++i) {
                bool match = other[i] == from;
                if (match && !inRun) seeds.emplace_back(i, ny);
                inRun = match;
            }
        }
    }
    changed();
}

void BitmapData::copyPixels(const BitmapData& source, const geom::Rectangle& sourceRect, const geom::Point& destPoint,
                            const BitmapData* alphaBitmapData, const geom::Point* alphaPoint, bool mergeAlpha)
{
    if (isEmpty() || source.isEmpty() || !(sourceRect.width > 0) || !(sourceRect.height > 0)) return;
    // Source pixel (sx, sy) lands on (sx + offX, sy + offY).
    int srcX0 = toPixel(std::ceil(sourceRect.x - 0.5));
    int srcY0 = toPixel(std::ceil(sourceRect.y - 0.5));
    // Taken from the unclipped corner, so clipping does not move the picture. With sourceRect.x =
    // -2 and destPoint.x = 5 the offset is 7, and source column 0 lands on column 7, two to the
    // right of the destination point.
    int offX = toPixel(std::floor(destPoint.x)) - srcX0;
    int offY = toPixel(std::floor(destPoint.y)) - srcY0;
    int l, t, r, b;
    if (!source.pixelSpan(sourceRect, l, t, r, b)) return;
    // Clips to the destination while still counting in source columns: sx + offX must be at least
    // 0 and less than _width.
    l = std::max(l, -offX);
    t = std::max(t, -offY);
    r = std::min(r, _width - offX);
    b = std::min(b, _height - offY);
    if (l >= r || t >= b) return;

    int alphaX0 = alphaPoint ? toPixel(std::floor(alphaPoint->x)) : 0;
    int alphaY0 = alphaPoint ? toPixel(std::floor(alphaPoint->y)) : 0;
    // Copying within one bitmap: read from a snapshot so overlapping areas are not read after being written.
    std::vector<uint32_t> snapshot;
    const uint32_t* src = source._pixels.data();
    if (&source == this) {
        snapshot.assign(_pixels.begin(), _pixels.end());
        src = snapshot.data();
    }
    for (int sy = t; sy < b; ++sy) {
        uint32_t* dst = _pixels.data() + size_t(sy + offY) * _width + offX;
        const uint32_t* row = src + size_t(sy) * source._width;
        for (int sx = l; sx < r; ++sx) {
            uint32_t p = row[sx];
            if (alphaBitmapData) {
                // alphaPoint matches the corner of sourceRect, not of the clipped area. The two
                // alphas are multiplied: 128 with 128 gives (16384 + 127) / 255 = 64.
                uint32_t a = alphaBitmapData->getPixel32(alphaX0 + sx - srcX0, alphaY0 + sy - srcY0) >> 24;
                p = (p & 0xFFFFFF) | (((alpha(p) * a + 127) / 255) << 24);
            }
            // Without mergeAlpha the pixel replaces the old one, so transparent source pixels
            // erase what was there.
            dst[sx] = fixAlpha(mergeAlpha ? blendPixel(dst[sx], p, BlendMode::NORMAL) : p);
        }
    }
    changed();
}

void BitmapData::draw(const BitmapData& source, const geom::Matrix* matrix, const geom::ColorTransform* colorTransform,
                      BlendMode blendMode, const geom::Rectangle* clipRect, bool smoothing)
{
    if (isEmpty() || source.isEmpty()) return;
    geom::Matrix m = matrix ? *matrix : geom::Matrix();
    // A matrix that flattens the picture, such as a scale of 0, has no inverse and covers no area,
    // so nothing is drawn.
    if (m.a * m.d - m.b * m.c == 0) return;
    geom::Matrix inv = m.inverted();
    geom::Rectangle area = m.transformRect(source.rect()).intersection(rect());
    if (clipRect) area = area.intersection(*clipRect);
    int l, t, r, b;
    if (!pixelSpan(area, l, t, r, b)) return;

    std::vector<uint32_t> snapshot;
    const uint32_t* src = source._pixels.data();
    if (&source == this) {
        snapshot.assign(_pixels.begin(), _pixels.end());
        src = snapshot.data();
    }
    bool transformColour = colorTransform && !colorTransform->isIdentity();
    int sw = source._width, sh = source._height;
    bool wrote = false;
    for (int y = t; y < b; ++y) {
        for (int x = l; x < r; ++x) {
            // Goes from destination back to source, so enlarging leaves no holes. At scale 2,
            // destination column 3 has its centre at 3.5, which maps to 1.75 and reads source
            // column 1.
            geom::Point p = inv.transformPoint({x + 0.5, y + 0.5});
            // Coverage by pixel centre keeps the edges hard: a pixel is either drawn or left alone.
            if (!(p.x >= 0 && p.x < sw && p.y >= 0 && p.y < sh)) continue;
            // The coordinates are known to be inside the source here, so the conversion to size_t
            // rounds down and cannot wrap.
            uint32_t s = smoothing ? sampleBilinear(src, sw, sh, p.x, p.y) : src[size_t(p.y) * sw + size_t(p.x)];
            if (transformColour) s = colorTransform->apply(s);
            uint32_t& d = _pixels[size_t(y) * _width + x];
            d = fixAlpha(blendPixel(d, s, blendMode));
            wrote = true;
        }
    }
    // The scanned area can include pixels whose centres miss the source, for instance when it is
    // rotated, so a change is reported only if a pixel was written.
    if (wrote) changed();
}

void BitmapData::draw(DisplayObject& source, const geom::Matrix* matrix, const geom::ColorTransform* colorTransform,
                      BlendMode blendMode, const geom::Rectangle* clipRect, bool smoothing)
{
    if (isEmpty()) return;
    // The renderer writes through mutableData() and calls markChanged() when a pixel changed.
    renderToBitmap(*this, source, matrix, colorTransform, blendMode, clipRect, smoothing);
}

geom::Rectangle BitmapData::getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor) const
{
    // The limits start reversed, so the first hit sets all four; maxX still at -1 afterwards means
    // there was none.
    int minX = _width, minY = _height, maxX = -1, maxY = -1;
    for (int y = 0; y < _height; ++y) {
        const uint32_t* row = _pixels.data() + size_t(y) * _width;
        for (int x = 0; x < _width; ++x) {
            // Only the pixel is masked, so `color` must have no bits outside `mask`: with mask
            // 0xFF000000, 0xFF123456 equals no pixel. With findColor false the box encloses the
            // pixels that differ.
            if (((row[x] & mask) == color) != findColor) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return {};
    // Both limits are inclusive, hence the + 1: columns 2 to 5 are 4 wide.
    return {double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1)};
}

void BitmapData::colorTransform(const geom::Rectangle& rect, const geom::ColorTransform& transform)
{
    int l, t, r, b;
    if (!pixelSpan(rect, l, t, r, b)) return;
    for (int y = t; y < b; ++y) {
        uint32_t* row = _pixels.data() + size_t(y) * _width;
        for (int x = l; x < r; ++x) row[x] = fixAlpha(transform.apply(row[x]));
    }
    changed();
}

void BitmapData::scroll(int dx, int dy)
{
    if (isEmpty() || (dx == 0 && dy == 0)) return;
    // A shift by the full width or height brings no old pixel back inside, so the bitmap stays as
    // it is.
    if (dx >= _width || -dx >= _width || dy >= _height || -dy >= _height) return;
    // The rows are read from a copy because moving down from the top would read rows that have
    // already been overwritten.
    const std::vector<uint32_t> old(_pixels.begin(), _pixels.end());
    // Destination columns/rows whose source lies inside the bitmap.
    int x0 = std::max(0, dx), x1 = std::min(_width, _width + dx);
    // With height 10 and dy = 3, rows 3 to 9 are written from rows 0 to 6. Rows 0 to 2 keep their
    // old pixels; the uncovered strip is not cleared.
    int y0 = std::max(0, dy), y1 = std::min(_height, _height + dy);
    for (int y = y0; y < y1; ++y)
        std::memcpy(_pixels.data() + size_t(y) * _width + x0, old.data() + size_t(y - dy) * _width + (x0 - dx),
                    size_t(x1 - x0) * 4);
    changed();
}

std::shared_ptr<BitmapData> BitmapData::clone() const
{
    // Cloning a disposed bitmap gives a new empty one: the size 0 x 0 is refused silently and the
    // copied pixel buffer is empty.
    auto copy = unfilled(_width, _height, _transparent);
    copy->_pixels = _pixels;
    return copy;
}

void BitmapData::dispose()
{
    if (_disposed) return;
    _disposed = true;
    _width = _height = 0;
    // Swapping with an empty temporary gives the memory back at once; clear() would keep the
    // capacity.
    decltype(_pixels)().swap(_pixels);
    changed();
}

void BitmapData::markChanged()
{
    // Code writing through mutableData() bypasses fixAlpha, so an opaque bitmap gets its alpha set
    // back to 255 here, over all pixels.
    if (!_transparent)
        for (auto& p : _pixels) p |= 0xFF000000u;
    changed();
}

std::vector<uint8_t> BitmapData::encodePNG(const geom::Rectangle& rect, bool fastCompression) const
{
    // fastCompression only trades file size for speed; SDL_image picks its own level, so the flag is accepted
    // and the output is the same valid 32-bit PNG either way.
    (void)fastCompression;
    std::vector<uint8_t> bytes;
    int l, t, r, b;
    if (!pixelSpan(rect, l, t, r, b)) {
        QLOG("ERROR: nothing to encode: the rectangle does not cover the bitmap");
        return bytes;
    }
    int w = r - l, h = b - t;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        QLOG("ERROR: cannot encode the bitmap: ", SDL_GetError());
        return bytes;
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch,
                    _pixels.data() + size_t(y + t) * _width + l, size_t(w) * 4);
    // Lives on this stack frame, which is enough because the stream is closed inside the save call
    // below.
    VectorStream stream{&bytes, 0};
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_FreeSurface(surface);
        QLOG("ERROR: cannot encode the bitmap: ", SDL_GetError());
        return bytes;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = streamSize;
    rw->seek = streamSeek;
    rw->read = streamRead;
    rw->write = streamWrite;
    rw->close = streamClose;
    // The callbacks have no other link to the vector: each one that needs it gets the VectorStream
    // from this pointer.
    rw->hidden.unknown.data1 = &stream;
    // The 1 hands `rw` over: SDL_image closes it through streamClose on success and on failure, so
    // it must not be freed again here.
    int status = IMG_SavePNG_RW(surface, rw, 1);
    SDL_FreeSurface(surface);
    if (status != 0) {
        QLOG("ERROR: PNG encoding failed: ", IMG_GetError());
        // Drops a half-written file, so that an empty vector means failure in every case.
        bytes.clear();
    }
    return bytes;
}

} // namespace platform::display
