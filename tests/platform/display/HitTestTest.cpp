// Which object a pointer event at a stage point goes to.
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

using namespace platform::display;

namespace {

// The rectangle is drawn at (x, y) in the sprite's own space while the sprite stays at the origin,
// so for an unmoved sprite on the stage x and y are also stage coordinates. An alpha of 0 still
// leaves a fill in the drawing, which the "ghost" case relies on.
SpritePtr filled(const std::string& name, double x, double y, double w, double h, double alpha = 1)
{
    auto s = Sprite::create();
    s->setName(name);
    s->graphics()->beginFill(0x336699, alpha);
    s->graphics()->drawRect(x, y, w, h);
    s->graphics()->endFill();
    return s;
}

// Places the objects in separate regions of one 400 x 200 stage, so each probed point tests one
// rule. Children added later lie on top. "bottom" ends at x 390, which leaves a strip of 10 pixels
// where no child lies and the stage itself is the target.
struct Scene {
    StagePtr stage = Stage::create(400, 200);
    Scene()
    {
        stage->setName("stage");
        stage->addChild(filled("bottom", 0, 0, 390, 200));

        stage->addChild(filled("ghost", 10, 10, 50, 50, 0));

        stage->addChild(filled("covered", 100, 10, 50, 50));
        auto shape = Shape::create();
        shape->graphics()->beginFill(0xFF0000);
        shape->graphics()->drawRect(100, 10, 50, 50);
        stage->addChild(shape);
        auto bitmap = Bitmap::create(BitmapData::create(50, 50, true, 0xFFFF0000));
        bitmap->setX(100);
        bitmap->setY(10);
        stage->addChild(bitmap);

        // Neither the sprite's alpha of 0 nor the image's fully transparent pixels may prevent a
        // hit. The sprite draws nothing itself, so the image at x 200 to 240 is its sole hit area.
        auto picture = Sprite::create();
        picture->setName("picture");
        picture->setAlpha(0);
        auto image = Bitmap::create(BitmapData::create(40, 40, true, 0));
        image->setX(200);
        image->setY(10);
        picture->addChild(image);
        stage->addChild(picture);

        // A stroke 4 wide is centred on the outline: the left edge at x 250 paints 248 to 252. So
        // (251, 40) hits it and (280, 40) falls through the unfilled middle.
        auto frame = Sprite::create();
        frame->setName("frame");
        frame->graphics()->lineStyle(4, 0xFFFFFF);
        frame->graphics()->drawRect(250, 10, 60, 60);
        stage->addChild(frame);

        // The child covers just the top left 20 x 20 of its parent. (325, 15) therefore meets the
        // child, while (360, 50) meets the deaf parent alone and goes on to "bottom".
        auto deaf = filled("deaf", 320, 10, 60, 60);
        deaf->setMouseEnabled(false);
        deaf->addChild(filled("deafChild", 320, 10, 20, 20));
        stage->addChild(deaf);

        auto sealed = Sprite::create();
        sealed->setName("sealed");
        sealed->setMouseChildren(false);
        sealed->addChild(filled("sealedChild", 10, 100, 40, 40));
        stage->addChild(sealed);

        auto hidden = filled("hidden", 60, 100, 40, 40);
        hidden->setVisible(false);
        stage->addChild(hidden);

        // The panel shows stage x 110 to 160. "clippedAway" would sit at 170 to 190, so (175, 115)
        // lies on it but outside the clip.
        auto panel = Sprite::create();
        panel->setName("panel");
        panel->setX(110);
        panel->setY(100);
        panel->setScrollRect(platform::geom::Rectangle(0, 0, 50, 50));
        panel->addChild(filled("clippedAway", 60, 10, 20, 20));
        panel->addChild(filled("inside", 10, 10, 20, 20));
        stage->addChild(panel);

        // The mask is a child, so it moves with the sprite and covers stage x 220 to 260, y 100 to
        // 140. (270, 150) is inside the 80 x 80 fill but outside the mask.
        auto masked = filled("masked", 0, 0, 80, 80);
        masked->setX(220);
        masked->setY(100);
        auto mask = Shape::create();
        mask->graphics()->beginFill(0xFF0000);
        mask->graphics()->drawRect(0, 0, 40, 40);
        masked->addChild(mask);
        masked->setMask(mask);
        stage->addChild(masked);
    }
};

} // namespace

TEST(HitTest, TargetsFollowThePointerRules)
{
    struct Case {
        const char* what;
        double x, y;
        const char* target;
    };
    const Case cases[] = {
        {"an alpha-0 fill takes the pointer", 20, 20, "ghost"},
        {"a shape and a bitmap above do not block the sprite beneath", 120, 20, "covered"},
        {"an invisible sprite is hit through its bitmap", 210, 20, "picture"},
        {"an empty interior lets the pointer through", 280, 40, "bottom"},
        {"a painted stroke hits", 251, 40, "frame"},
        {"a mouse-deaf sprite's child is still a target", 325, 15, "deafChild"},
        {"a mouse-deaf sprite passes the pointer on", 360, 50, "bottom"},
        {"without mouse children the container is the target", 20, 110, "sealed"},
        {"hidden objects are not hit", 70, 110, "bottom"},
        {"the scroll rectangle clips hits", 175, 115, "bottom"},
        {"inside the scroll rectangle", 125, 115, "inside"},
        {"inside the mask", 230, 110, "masked"},
        {"outside the mask", 270, 150, "bottom"},
        {"nothing there: the stage", 395, 5, "stage"},
        {"outside the stage", -5, 5, "stage"},
        {"beyond the right edge", 500, 5, "stage"},
    };
    Scene scene;
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        auto* target = scene.stage->hitTarget(tc.x, tc.y);
        // Points beyond the stage edges are also expected to yield the stage, so null is a failure
        // in each case, and stopping here protects the dereference below.
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->name(), tc.target);
    }
}

// The circle has radius 40 around local (50, 50); with the sprite at x 10 its centre is at stage
// (60, 50) and its right edge at x 100, where the stroke of 2 paints 99 to 101.
TEST(HitTest, HitTestPointByBoundsOrShape)
{
    auto stage = Stage::create(400, 200);
    auto ring = Sprite::create();
    ring->graphics()->lineStyle(2, 0);
    ring->graphics()->drawCircle(50, 50, 40);
    ring->setX(10);
    stage->addChild(ring);
    EXPECT_TRUE(ring->hitTestPoint(60, 50, false)) << "the centre is inside the bounds";
    EXPECT_FALSE(ring->hitTestPoint(60, 50, true)) << "but not on the painted ring";
    EXPECT_TRUE(ring->hitTestPoint(100, 50, true));
    EXPECT_FALSE(ring->hitTestPoint(200, 50, false));
}
