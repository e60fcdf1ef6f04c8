#pragma once
// Editor-wide settings.

#include "platform/text/Font.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace util {

class Settings {
public:
    // A pop-up background colour, 0xRRGGBB.
    static constexpr uint32_t POPUP_BG = 0x202123;
    // The pixel-grid size last chosen in the sprite drawing window; -1 until the user picks one.
    static int drawGridSize;

    // The fonts of the system that were not registered by the program, in enumeration order; each is logged.
    static std::vector<std::shared_ptr<platform::text::Font>> get_availableFonts();
};

} // namespace util
