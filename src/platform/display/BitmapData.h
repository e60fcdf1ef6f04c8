#pragma once
// A CPU image of non-premultiplied 0xAARRGGBB pixels, shared by reference (std::shared_ptr) between bitmaps,
// tile sets, bitmap fills and the asset cache, so a change shows everywhere it is used. Every change bumps
// version(), which the renderer compares to re-upload a texture only when the pixels changed.

#include "platform/display/BlendMode.h"
#include "platform/display/PixelAllocator.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::display {

class DisplayObject;

class BitmapData : public std::enable_shared_from_this<BitmapData> {
    struct Unfilled { };

public:
    // A width or height of zero or less gives an empty bitmap: reads give 0, writes and draws do nothing.
    // An opaque bitmap (transparent false) keeps alpha 0xFF on every pixel whatever is written.
    BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
    static std::shared_ptr<BitmapData> create(int width, int height, bool transparent = true,
                                              uint32_t fillColor = 0xFFFFFFFF);
    // A bitmap whose pixels the maker writes whole before anyone reads them (see unfilled).
    BitmapData(int width, int height, bool transparent, Unfilled);

    // Decodes a PNG or JPEG (anything SDL_image reads) into a transparent bitmap; null, logged, when the bytes
    // are not an image. Safe to call from a worker thread.
    static std::shared_ptr<BitmapData> decode(const uint8_t* bytes, size_t size);
    static std::shared_ptr<BitmapData> decode(const std::vector<uint8_t>& bytes)
    {
        return decode(bytes.data(), bytes.size());
    }

    int width() const { return _width; }
    int height() const { return _height; }
    geom::Rectangle rect() const { return {0, 0, double(_width), double(_height)}; }
    bool transparent() const { return _transparent; }
    bool isDisposed() const { return _disposed; }
    bool isEmpty() const { return _width <= 0 || _height <= 0; }

    // 0xRRGGBB / 0xAARRGGBB of a pixel; 0 outside the bitmap.
    uint32_t getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }
    uint32_t getPixel32(int x, int y) const;
    // Writes without blending; outside the bitmap nothing happens. setPixel keeps the pixel's alpha.
    void setPixel(int x, int y, uint32_t rgb);
    void setPixel32(int x, int y, uint32_t argb);

    // Writes `argb` (alpha included, no blending) into the rectangle clipped to the bitmap.
    void fillRect(const geom::Rectangle& rect, uint32_t argb);
    // Recolours the 4-connected region whose pixels equal the start pixel in all four channels.
    void floodFill(int x, int y, uint32_t argb);
    // Copies `sourceRect` of `source` to `destPoint`, clipped to both bitmaps. Without mergeAlpha the pixels are
    // replaced (alpha included); with it they are composited source-over. An alpha bitmap, when given, scales
    // the source alpha by its own alpha at alphaPoint (default (0, 0)) plus the offset into the source rectangle.
    void copyPixels(const BitmapData& source, const geom::Rectangle& sourceRect, const geom::Point& destPoint,
                    const BitmapData* alphaBitmapData = nullptr, const geom::Point* alphaPoint = nullptr,
                    bool mergeAlpha = false);
    // Composites `source` through `matrix` (its pixel centres mapped back into the source), with the colour
    // transform applied to each source pixel, blended by `blendMode`, inside `clipRect` (destination pixels).
    // Without smoothing pixels are sampled nearest; with it bilinearly. Edges are never anti-aliased.
    void draw(const BitmapData& source, const geom::Matrix* matrix = nullptr,
              const geom::ColorTransform* colorTransform = nullptr, BlendMode blendMode = BlendMode::NORMAL,
              const geom::Rectangle* clipRect = nullptr, bool smoothing = false);
    // Draws a display subtree (its own transform replaced by `matrix`) through the renderer, without
    // anti-aliasing, so colours read back are exactly the colours drawn.
    void draw(DisplayObject& source, const geom::Matrix* matrix = nullptr,
              const geom::ColorTransform* colorTransform = nullptr, BlendMode blendMode = BlendMode::NORMAL,
              const geom::Rectangle* clipRect = nullptr, bool smoothing = false);

    // With findColor the smallest rectangle of pixels where (p & mask) == color, else where it differs;
    // (0, 0, 0, 0) when there is none.
    geom::Rectangle getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor = true) const;
    void colorTransform(const geom::Rectangle& rect, const geom::ColorTransform& transform);
    // Moves the pixels by (dx, dy); the area left uncovered keeps its old content.
    void scroll(int dx, int dy);

    std::shared_ptr<BitmapData> clone() const;
    // Frees the pixels: the bitmap becomes 0 x 0 and reads give 0. A repeated dispose does nothing.
    void dispose();

    // PNG bytes (32-bit, alpha kept) of `rect` clipped to the bitmap; empty, logged, when there is nothing to
    // encode or the encoder fails. fastCompression trades size for speed.
    std::vector<uint8_t> encodePNG(const geom::Rectangle& rect, bool fastCompression = false) const;

    // Raw access for the renderer and for code that writes many pixels at once: width() * height() pixels,
    // row by row. After writing through mutableData(), call markChanged().
    const uint32_t* data() const { return _pixels.data(); }
    uint32_t* mutableData() { return _pixels.data(); }
    // Records a change made through mutableData() (bumps version(), restores alpha of an opaque bitmap).
    void markChanged();
    // Increases on every change of pixels or size; never repeats for one bitmap.
    uint64_t version() const { return _version; }

    // Pixel rectangle [left, right) x [top, bottom) covered by `rect` (pixels whose centres lie inside),
    // clipped to the bitmap; false when nothing is covered.
    bool pixelSpan(const geom::Rectangle& rect, int& left, int& top, int& right, int& bottom) const;

private:
    // A bitmap of `width` x `height` pixels left unset, for a maker that writes every pixel at once; empty
    // (logged) when the size is refused, as a filled one would be.
    static std::shared_ptr<BitmapData> unfilled(int width, int height, bool transparent);
    // Whether the size can be held; logs when it cannot.
    static bool acceptsSize(int width, int height);

    void changed() { ++_version; }
    uint32_t fixAlpha(uint32_t argb) const { return _transparent ? argb : (argb | 0xFF000000u); }

    int _width = 0;
    int _height = 0;
    bool _transparent = true;
    bool _disposed = false;
    std::vector<uint32_t, PixelAllocator<uint32_t>> _pixels;
    uint64_t _version = 1;
};

using BitmapDataPtr = std::shared_ptr<BitmapData>;

} // namespace platform::display
