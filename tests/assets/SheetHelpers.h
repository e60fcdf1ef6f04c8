#pragma once
// Pictures and comparisons for the sheet and image tests.

#include "assets/Image.h"
#include "platform/display/BitmapData.h"

#include <gtest/gtest.h>

#include <string>

namespace assettest {

// A frame of `w` x `h` whose pixels all differ and encode `seed`, so a misplaced copy shows.
inline platform::display::BitmapDataPtr pattern(int w, int h, uint32_t seed)
{
    auto bitmap = platform::display::BitmapData::create(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap->setPixel32(x, y, 0xFF000000u | (seed << 16) | uint32_t(y << 8) | uint32_t(x));
    return bitmap;
}

// The region (ax, ay, w, h) of `a` equals (bx, by, w, h) of `b`; reports the first differing pixel.
inline ::testing::AssertionResult sameRegion(const platform::display::BitmapData& a, int ax, int ay,
                                             const platform::display::BitmapData& b, int bx, int by, int w, int h)
{
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t pa = a.getPixel32(ax + x, ay + y), pb = b.getPixel32(bx + x, by + y);
            if (pa != pb)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") differs: " << std::hex << pa << " vs " << pb;
        }
    }
    return ::testing::AssertionSuccess();
}

// Every pixel of the region has the value.
inline ::testing::AssertionResult filled(const platform::display::BitmapData& a, int ax, int ay, int w, int h,
                                         uint32_t value)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (a.getPixel32(ax + x, ay + y) != value)
                return ::testing::AssertionFailure()
                       << "pixel (" << ax + x << ", " << ay + y << ") is " << std::hex << a.getPixel32(ax + x, ay + y);
    return ::testing::AssertionSuccess();
}

// An image over `defaultFrame` with animations of the given frame counts (cells left at (0, 0)).
inline assets::ImagePtr imageWith(const platform::display::BitmapDataPtr& defaultFrame,
                                  const std::vector<std::pair<std::string, int>>& animations)
{
    auto image = assets::Image::create(defaultFrame);
    for (const auto& [name, frames] : animations) {
        auto animation = assets::Animation::create(name);
        for (int i = 0; i < frames; ++i) animation->get_data()->frameOffsets.emplace_back(0, 0);
        image->insertAnimation(animation);
    }
    return image;
}

} // namespace assettest
