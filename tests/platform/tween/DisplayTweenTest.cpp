/*
 * Tweens a real sprite by property names that the test doesn't register itself. Having no fixture,
 * it resets the engine, installs a clock that reads a local variable and removes that clock at the
 * end, before the variable goes out of scope.
 */
#include "platform/display/Sprite.h"
#include "platform/tween/Actuate.h"
#include "platform/tween/Linear.h"
#include "platform/tween/Quad.h"

#include <gtest/gtest.h>

using namespace platform::tween;

TEST(DisplayTween, SpritesTweenByNameAndFadeOutOfSight)
{
    int64_t now = 0;
    Actuate::reset();
    Actuate::setClock([&] { return now; });
    auto sprite = platform::display::Sprite::create();
    sprite->setAlpha(0);
    sprite->setVisible(false);
    Actuate::tween(sprite, 1.0, {{"x", 100}, {"y", -50}, {"alpha", 1}, {"rotation", 90}})->ease(Linear::easeNone());
    now = 500;
    Actuate::update(now);
    EXPECT_EQ(sprite->x(), 50.0);
    EXPECT_EQ(sprite->y(), -25.0);
    EXPECT_EQ(sprite->rotation(), 45.0);
    EXPECT_TRUE(sprite->visible());
    now = 1000;
    Actuate::update(now);
    EXPECT_EQ(sprite->alpha(), 1.0);

    // A page slide (Quad ease-out) then a fade to 0 that ends hidden.
    Actuate::tween(sprite, 0.5, {{"x", -364}})->ease(Quad::easeOut());
    // Names a different property, so the slide keeps running beside it.
    Actuate::tween(sprite, 0.8, {{"alpha", 0}});
    now = 1250;
    Actuate::update(now);
    // Halfway through the slide the curve gives 0.75, so x is 100 - 348 = -248.
    EXPECT_NEAR(sprite->x(), 100 + (-464) * 0.75, 1e-9);
    now = 1800;
    Actuate::update(now);
    EXPECT_EQ(sprite->x(), -364.0);
    EXPECT_EQ(sprite->alpha(), 0.0);
    EXPECT_FALSE(sprite->visible());
    Actuate::setClock(nullptr);
}
