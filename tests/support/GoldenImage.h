#pragma once
// Reference-picture checks: draws the stage and compares the frame with a PNG under tests/fixtures, or, with
// QUARVEL_UPDATE_GOLDEN=1, writes the frame as the new reference (look at it before committing it).

#include "platform/display/BitmapData.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

// How far a frame may be from its reference: a pixel is loose when a channel differs by more than `channel`;
// at most one pixel in `looseDivisor` may be loose, and no channel of any pixel may differ by more than `worst`.
struct GoldenTolerance {
    int channel = 8;
    int looseDivisor = 100;
    int worst = 255;
};

inline int goldenChannelDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    }
    return worst;
}

inline void expectGolden(platform::display::Renderer& renderer, platform::display::Stage& stage, int width, int height,
                         const std::string& path, GoldenTolerance tolerance = {})
{
    using platform::display::BitmapData;
    ASSERT_TRUE(renderer.renderStage(stage, width, height));
    std::vector<uint32_t> frame = renderer.readPixels(0, 0, width, height);
    ASSERT_EQ(frame.size(), size_t(width * height));
    auto picture = BitmapData::create(width, height, true, 0);
    std::copy(frame.begin(), frame.end(), picture->mutableData());
    picture->markChanged();

    const char* update = std::getenv("QUARVEL_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::vector<uint8_t> png = picture->encodePNG(picture->rect());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        ASSERT_TRUE(out.good()) << "cannot write " << path;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing reference " << path;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto reference = BitmapData::decode(bytes.data(), bytes.size());
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(reference->width(), width);
    ASSERT_EQ(reference->height(), height);
    int loose = 0;
    int worst = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int d = goldenChannelDistance(picture->getPixel32(x, y), reference->getPixel32(x, y));
            if (d > tolerance.channel) ++loose;
            worst = std::max(worst, d);
        }
    }
    EXPECT_LE(loose, width * height / tolerance.looseDivisor) << loose << " pixels differ from " << path;
    EXPECT_LE(worst, tolerance.worst) << path;
}

} // namespace testsupport
