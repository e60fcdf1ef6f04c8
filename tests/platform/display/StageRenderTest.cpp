#include "platform/app/Application.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

using namespace platform::display;

namespace {

// The stage drawn by the application's own loop: frames come from step(), pixels are read back for checks.
TEST(StageRenderTest, TheLoopDrawsTheStageOnlyWhenItChanged)
{
    auto app = platform::app::Application::createHeadless(64, 48);
    ASSERT_NE(app, nullptr);
    auto stage = Stage::create(64, 48);
    stage->setColor(0x102030);
    app->setLoopClient(stage.get());
    auto dot = Bitmap::create(BitmapData::create(4, 4, true, 0xFFFF8000));
    dot->setX(10);
    dot->setY(20);
    stage->addChild(dot);

    app->step(100);
    Renderer& renderer = stage->renderer();
    ASSERT_EQ(renderer.frameWidth(), 64);
    auto frame = renderer.readPixels(0, 0, 64, 48);
    ASSERT_EQ(frame.size(), 64u * 48u);
    EXPECT_EQ(frame[20 * 64 + 10], 0xFFFF8000u);
    EXPECT_EQ(frame[0], 0xFF102030u) << "the stage colour fills the rest";

    uint64_t drawn = renderer.stats().framesDrawn;
    app->step(500);
    EXPECT_EQ(renderer.stats().framesDrawn, drawn) << "nothing changed, nothing drawn";

    dot->setX(30);
    app->step(100);
    EXPECT_EQ(renderer.stats().framesDrawn, drawn + 1);
    EXPECT_EQ(renderer.readPixels(30, 20, 1, 1).at(0), 0xFFFF8000u);
    EXPECT_EQ(renderer.readPixels(10, 20, 1, 1).at(0), 0xFF102030u);

    // What reaches the window is the same picture, upright (GL counts window rows from the bottom).
    dot->setY(5);
    ASSERT_TRUE(stage->render(64, 48));
    uint32_t shown = 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(30, 48 - 1 - 5, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &shown);
    EXPECT_EQ(shown, 0xFFFF8000u);
    glReadPixels(30, 48 - 1 - 20, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &shown);
    EXPECT_EQ(shown, 0xFF102030u);
    app->setLoopClient(nullptr);
}

} // namespace
