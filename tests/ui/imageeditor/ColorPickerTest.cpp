// The hue, saturation, lightness conversions of the colour picker.

#include "ui/imageeditor/ColorPicker.h"

#include <gtest/gtest.h>

using ui::imageeditor::ColorPicker;

namespace {

// Checks both directions between packed colours and hue in degrees with saturation and lightness
// from 0 to 1; despite the names, the third value is lightness. Hue wraps (390 acts as 30, -120 as
// 240) and the other inputs are clamped. Colour channels are cut off, 127.5 giving 0x7F, while an
// alpha of 0.5 gives 0x80.
TEST(ColorPicker, HsvToRgb)
{
    struct Case {
        double h, s, l, a;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 1, 0.5, 1, 0xFFFF0000},    {120, 1, 0.5, 1, 0xFF00FF00},    {240, 1, 0.5, 1, 0xFF0000FF},
        {60, 1, 0.5, 1, 0xFFFFFF00},   {180, 1, 0.5, 1, 0xFF00FFFF},    {300, 1, 0.5, 1, 0xFFFF00FF},
        {360, 1, 0.5, 1, 0xFFFF0000},  {-120, 1, 0.5, 1, 0xFF0000FF},   {390, 1, 0.5, 1, 0xFFFF7F00},
        {0, 0, 1, 1, 0xFFFFFFFF},      {0, 0.5, 0, 1, 0xFF000000},      {0, 0, 0.5, 1, 0xFF7F7F7F},
        {30, 1, 0.5, 0.5, 0x80FF7F00}, {0, 2, 0.5, 2, 0xFFFF0000},      {0, -1, 0.5, -1, 0x007F7F7F},
        {0, 1, 1.5, 1, 0xFFFFFFFF},    {210, 0.5, 0.25, 1, 0xFF1F3F5F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.l << " " << c.a);
        EXPECT_EQ(ColorPicker::hsvToRgb(c.h, c.s, c.l, c.a), c.expected);
    }
    EXPECT_EQ(ColorPicker::hsvToRgb(), 0xFFFFFFFF) << "defaults 0, 0.5, 1, 1";
}

TEST(ColorPicker, RgbToHsv)
{
    struct Case {
        uint32_t color;
        double h, s, l;
    };
    // The top byte is ignored, so 0x12FF0000 is plain red. Hue comes back whole: 0xFF0001 lies at
    // about 359.76 and gives 360, not 0.
    const Case cases[] = {
        {0xFF0000, 0, 1, 0.5},   {0x00FF00, 120, 1, 0.5},       {0x0000FF, 240, 1, 0.5}, {0xFFFFFF, 0, 0, 1},
        {0x000000, 0, 0, 0},     {0x808080, 0, 0, 128 / 255.0}, {0xFFFF00, 60, 1, 0.5},  {0x12FF0000, 0, 1, 0.5},
        {0xFF0001, 360, 1, 0.5}, {0x336699, 210, 0.5, 0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.color);
        auto hsl = ColorPicker::rgbToHsv(c.color);
        EXPECT_DOUBLE_EQ(hsl[0], c.h);
        EXPECT_NEAR(hsl[1], c.s, 1e-9);
        EXPECT_NEAR(hsl[2], c.l, 1e-9);
    }
}

TEST(ColorPicker, RoundTripKeepsTheColourWithinOneStep)
{
    for (uint32_t color : {0x336699u, 0xC0FFEEu, 0x7F0000u, 0x010203u, 0xFEDCBAu}) {
        SCOPED_TRACE(color);
        auto hsl = ColorPicker::rgbToHsv(color);
        uint32_t back = ColorPicker::hsvToRgb(hsl[0], hsl[1], hsl[2]);
        for (int shift : {0, 8, 16}) {
            int a = int((color >> shift) & 0xFF), b = int((back >> shift) & 0xFF);
            // Half a degree of hue can move a channel by 255 * 0.5 / 60, about 2.1, and cutting
            // off adds up to one more. Alpha is not compared.
            EXPECT_LE(std::abs(a - b), 3);
        }
    }
}

} // namespace
