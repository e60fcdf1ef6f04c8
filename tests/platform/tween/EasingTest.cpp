/*
 * Checks the easing curves in both their forms: calculate, which takes progress from 0 to 1, and
 * ease, which takes time, start, change and duration. Tables pair curves with values worked out by
 * hand, compared within a small tolerance for rounding. Elastic has its own tests because its
 * objects keep an amplitude between calls, so earlier calls can change later results.
 */
#include "platform/tween/Bounce.h"
#include "platform/tween/Cubic.h"
#include "platform/tween/Elastic.h"
#include "platform/tween/Expo.h"
#include "platform/tween/Linear.h"
#include "platform/tween/Quad.h"
#include "platform/tween/Sine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace platform::tween;

namespace {

struct CurveCase {
    const char* name;
    EasingPtr curve;
    double k;
    double expected;
};

} // namespace

TEST(Easing, NormalisedCurvesAtKeyPoints)
{
    // The sine ease-in is 1 - cos(k * pi / 2), which at k = 0.5 is about 0.2929.
    const double sineHalf = 1.0 - std::cos(std::numbers::pi / 4.0);
    const CurveCase cases[] = {
        {"Linear", Linear::easeNone(), 0.0, 0.0},
        {"Linear", Linear::easeNone(), 0.3, 0.3},
        {"Linear", Linear::easeNone(), 1.0, 1.0},
        {"Quad.easeOut", Quad::easeOut(), 0.0, 0.0},
        {"Quad.easeOut", Quad::easeOut(), 0.5, 0.75},
        {"Quad.easeOut", Quad::easeOut(), 0.25, 0.4375},
        {"Quad.easeOut", Quad::easeOut(), 1.0, 1.0},
        {"Quad.easeIn", Quad::easeIn(), 0.5, 0.25},
        {"Quad.easeIn", Quad::easeIn(), 1.0, 1.0},
        {"Cubic.easeIn", Cubic::easeIn(), 0.5, 0.125},
        {"Cubic.easeIn", Cubic::easeIn(), 1.0, 1.0},
        {"Sine.easeIn", Sine::easeIn(), 0.0, 0.0},
        {"Sine.easeIn", Sine::easeIn(), 0.5, sineHalf},
        {"Expo.easeOut", Expo::easeOut(), 0.0, 0.0},
        {"Expo.easeOut", Expo::easeOut(), 0.5, 0.96875},
        {"Expo.easeOut", Expo::easeOut(), 0.1, 0.5},
        {"Expo.easeOut", Expo::easeOut(), 1.0, 1.0},
        {"Expo.easeIn", Expo::easeIn(), 0.0, 0.0},
        {"Expo.easeIn", Expo::easeIn(), 0.5, 0.03125},
        {"Expo.easeIn", Expo::easeIn(), 1.0, 1.0},
        {"Bounce.easeOut", Bounce::easeOut(), 0.5, 0.765625},
        {"Bounce.easeOut", Bounce::easeOut(), 0.2, 7.5625 * 0.04},
        {"Bounce.easeOut", Bounce::easeOut(), 0.8, 7.5625 * std::pow(0.8 - 2.25 / 2.75, 2) + 0.9375},
        {"Bounce.easeOut", Bounce::easeOut(), 0.95, 7.5625 * std::pow(0.95 - 2.625 / 2.75, 2) + 0.984375},
        {"Bounce.easeIn", Bounce::easeIn(), 0.5, 0.234375},
        {"Bounce.easeIn", Bounce::easeIn(), 1.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " k=" + std::to_string(c.k));
        EXPECT_NEAR(c.curve->calculate(c.k), c.expected, 1e-12);
    }
    // Exact end points where the tweens rely on them.
    EXPECT_EQ(Expo::easeOut()->calculate(1.0), 1.0);
    EXPECT_EQ(Quad::easeOut()->calculate(1.0), 1.0);
}

TEST(Easing, PennerFormWithStartChangeAndDuration)
{
    // ease(t, b, c, d) as the step-driven animations call it: from 20 to 120 over 100 steps.
    const struct {
        const char* name;
        EasingPtr curve;
        double t;
        double expected;
    } cases[] = {
        {"Linear", Linear::easeNone(), 25, 45.0},
        {"Quadratic", Quad::easeIn(), 50, 45.0},
        {"Cubic", Cubic::easeIn(), 50, 32.5},
        {"Sine", Sine::easeIn(), 0, 20.0},
        {"Sine", Sine::easeIn(), 50, 20.0 + 100.0 * (1.0 - std::cos(std::numbers::pi / 4.0))},
        {"Exponential", Expo::easeIn(), 0, 20.0},
        {"Exponential", Expo::easeIn(), 90, 20.0 + 50.0},
        {"Exponential", Expo::easeIn(), 100, 120.0},
        {"Bounce", Bounce::easeIn(), 100, 120.0},
        {"Bounce", Bounce::easeIn(), 50, 20.0 + 23.4375},
        {"Quadratic end", Quad::easeIn(), 100, 120.0},
        {"Cubic end", Cubic::easeIn(), 100, 120.0},
        {"Linear end", Linear::easeNone(), 100, 120.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " t=" + std::to_string(c.t));
        // Start 20, change 100 and duration 100 make each result 20 + 100 * curve(t / 100).
        // Quadratic at 50 gives 20 + 100 * 0.25 = 45, and exponential at 90 gives 20 + 100 * 0.5 =
        // 70.
        EXPECT_NEAR(c.curve->ease(c.t, 20, 100, 100), c.expected, 1e-9);
    }
}

TEST(Easing, ElasticSwingsEachStepAndKeepsItsAmplitude)
{
    auto elastic = Elastic::easeIn();
    EXPECT_EQ(elastic->amplitude(), 0.1);
    // 0 -> 100 in 100 steps: the period of 0.4 steps makes the sign alternate on every whole step.
    const struct {
        int t;
        int truncated;
    } cases[] = {{0, 0}, {89, -46}, {90, 50}, {91, -53}, {92, 57}, {99, -93}, {100, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        // The cast drops the fraction towards zero, so about -46.65 at step 89 becomes -46. A step
        // covers 2.5 periods, and that extra half period is what flips the sign.
        EXPECT_EQ(int(elastic->ease(c.t, 0, 100, 100)), c.truncated);
    }
    // The first swing larger than the amplitude stored the change as the object's amplitude.
    EXPECT_EQ(elastic->amplitude(), 100.0);
    EXPECT_EQ(elastic->period(), 0.4);

    // That state stays with the object: a smaller change now takes the asin branch, a fresh curve does not.
    auto fresh = Elastic::easeIn();
    // The used object still holds amplitude 100, larger than the change of 10. The fresh one
    // starts at 0.1, which is smaller than 10, so the two follow different branches.
    EXPECT_NE(elastic->ease(50, 0, 10, 100), fresh->ease(50, 0, 10, 100));
}

TEST(Easing, ElasticWithoutChangeStaysFinite)
{
    auto elastic = Elastic::easeIn();
    // The negative change has to come first: the initial amplitude of 0.1 is already larger than a
    // change of 0, so a zero change alone would not replace it.
    elastic->ease(50, 0, -5, 100); // amplitude becomes -5
    elastic->ease(50, 0, 0, 100); // and then 0
    // Change and amplitude are now both 0, and dividing one by the other would give NaN. With
    // nothing to change, the result must be the start value, 3.
    double v = elastic->ease(50, 3, 0, 100);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(v, 3.0);
}
