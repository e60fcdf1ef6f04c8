/*
 * Converts between packed RGB colours and hue, saturation and lightness, keeping no state between
 * calls. Callers see hue in degrees, while the formulas work in sixths of the colour circle.
 */
#include "ui/imageeditor/ColorPicker.h"

#include <algorithm>
#include <cmath>

namespace ui::imageeditor {

namespace {

// NaN is caught first because std::clamp would hand it back unchanged.
double clamp01(double v)
{
    if (std::isnan(v)) return 0;
    return std::clamp(v, 0.0, 1.0);
}

// floor(v + 0.5)
double roundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

uint32_t channel(double v)
{
    // Truncation toward zero of a value that the formulas keep within 0..255.
    return static_cast<uint32_t>(std::clamp(std::trunc(v), 0.0, 255.0));
}

} // namespace

uint32_t ColorPicker::hsvToRgb(double h, double s, double l, double a)
{
    a = clamp01(a);
    s = clamp01(s);
    l = clamp01(l);
    if (!std::isfinite(h)) h = 0;
    // fmod keeps the sign, so -30 stays -30 and the next step turns it into 330.
    h = std::fmod(h, 360.0);
    if (h < 0) h += 360;
    h /= 60;

    // Hue 30 with saturation 1 and lightness 0.5 gives h = 0.5, c = 1, x = 0.5 and m = 0, so red
    // is 255, green 127.5 cut to 127, and blue 0.
    double c = (1 - std::fabs(2 * l - 1)) * s;
    double x = (1 - std::fabs(std::fmod(h, 2.0) - 1)) * c;
    double m = l - c / 2;
    double cp = (c + m) * 255, xp = (x + m) * 255, mp = m * 255;

    double r, g, b;
    if (h < 1) {
        r = cp, g = xp, b = mp;
    } else if (h < 2) {
        r = xp, g = cp, b = mp;
    } else if (h < 3) {
        r = mp, g = cp, b = xp;
    } else if (h < 4) {
        r = mp, g = xp, b = cp;
    } else if (h < 5) {
        r = xp, g = mp, b = cp;
    } else {
        r = cp, g = mp, b = xp;
    }
    uint32_t alpha = static_cast<uint32_t>(roundHalfUp(a * 255));
    return (alpha << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

std::array<double, 3> ColorPicker::rgbToHsv(uint32_t color)
{
    double r = ((color >> 16) & 0xFF) / 255.0;
    double g = ((color >> 8) & 0xFF) / 255.0;
    double b = (color & 0xFF) / 255.0;
    double max = std::max({r, g, b});
    double min = std::min({r, g, b});
    double l = (max + min) / 2;
    double h = 0, s = 0;
    // Greys skip this block, which would divide by zero, and keep hue and saturation 0.
    if (max != min) {
        double d = max - min;
        s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
        if (max == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (max == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    return {roundHalfUp(h * 360), s, l};
}

} // namespace ui::imageeditor
