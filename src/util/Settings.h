#pragma once
// Editor-wide settings.

#include <cstdint>

namespace util {

class Settings {
public:
    // A pop-up background colour, 0xRRGGBB.
    static constexpr uint32_t POPUP_BG = 0x202123;
    // The pixel-grid size last chosen in the sprite drawing window; -1 until the user picks one.
    static int drawGridSize;
};

} // namespace util
