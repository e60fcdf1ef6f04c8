#pragma once
// Small bitmaps written and read as rows of letters, so pixel tests show their fixture and expectation as
// pictures: '.' transparent black, 'R' red, 'G' green, 'B' blue, 'W' white, 'K' black, 'r' half-transparent red,
// 'Y' opaque yellow, 'C' transparent white (0x00FFFFFF); any other pixel reads '?'.

#include "platform/display/BitmapData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pixelpicture {

inline uint32_t colorOf(char c)
{
    switch (c) {
    case 'R':
        return 0xFFFF0000;
    case 'G':
        return 0xFF00FF00;
    case 'B':
        return 0xFF0000FF;
    case 'W':
        return 0xFFFFFFFF;
    case 'K':
        return 0xFF000000;
    case 'r':
        return 0x80FF0000;
    case 'Y':
        return 0xFFFFFF00;
    case 'C':
        return 0x00FFFFFF;
    default:
        return 0;
    }
}

inline char letterOf(uint32_t argb)
{
    for (char c : std::string("RGBWKrYC."))
        if (colorOf(c) == argb) return c;
    return '?';
}

inline std::shared_ptr<platform::display::BitmapData> make(const std::vector<std::string>& rows,
                                                           bool transparent = true)
{
    int h = int(rows.size());
    int w = h ? int(rows[0].size()) : 0;
    auto bmd = platform::display::BitmapData::create(w, h, transparent, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bmd->setPixel32(x, y, colorOf(rows[size_t(y)][size_t(x)]));
    return bmd;
}

// Rows joined with '|' so a failed comparison prints on one line.
inline std::string read(const platform::display::BitmapData& bmd)
{
    std::string out;
    for (int y = 0; y < bmd.height(); ++y) {
        if (y) out += '|';
        for (int x = 0; x < bmd.width(); ++x) out += letterOf(bmd.getPixel32(x, y));
    }
    return out;
}

inline std::string join(const std::vector<std::string>& rows)
{
    std::string out;
    for (size_t i = 0; i < rows.size(); ++i) out += (i ? "|" : "") + rows[i];
    return out;
}

} // namespace pixelpicture
