#pragma once
// The colour picker of the drawing window. For now it holds the colour conversions that the image assets use
// for their random default colours; despite their names both work in the hue, saturation, lightness model.

#include <array>
#include <cstdint>

namespace ui::imageeditor {

class ColorPicker {
public:
    // Hue (degrees, any value: taken modulo 360), saturation, lightness and alpha (each clamped to 0..1) to
    // 0xAARRGGBB. Channels are truncated, alpha rounded.
    static uint32_t hsvToRgb(double h = 0, double s = 0.5, double l = 1, double a = 1);
    // The low 24 bits as red, green, blue to {hue in whole degrees 0..360, saturation, lightness}.
    static std::array<double, 3> rgbToHsv(uint32_t color);
};

} // namespace ui::imageeditor
