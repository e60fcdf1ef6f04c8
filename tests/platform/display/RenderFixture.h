#pragma once
// A stage drawn by a renderer in a hidden GL context, with read-back of the drawn pixels, for tests of what the
// renderer puts on screen.

#include "platform/display/HeadlessGlContext.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace rendertest {

inline int channelDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        if (d > worst) worst = d;
    }
    return worst;
}

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int W = 64;
    static constexpr int H = 48;

    // One context for the whole test program, made on first use.
    static std::unique_ptr<platform::display::HeadlessGlContext>& context()
    {
        static std::unique_ptr<platform::display::HeadlessGlContext> ctx =
            platform::display::HeadlessGlContext::create();
        return ctx;
    }

    void SetUp() override
    {
        ASSERT_NE(context(), nullptr) << "no GL context";
        context()->makeCurrent();
        stage = platform::display::Stage::create(W, H);
        stage->setColor(0x000000);
    }

    // Draws the stage (when anything changed) and returns the whole frame.
    std::vector<uint32_t> frame()
    {
        renderer.renderStage(*stage, W, H);
        return renderer.readPixels(0, 0, W, H);
    }
    uint32_t pixel(const std::vector<uint32_t>& f, int x, int y) const { return f[size_t(y) * W + size_t(x)]; }

    std::shared_ptr<platform::display::Stage> stage;
    platform::display::Renderer renderer;
};

} // namespace rendertest
