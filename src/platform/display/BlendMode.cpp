/*
 * Converts blend modes to and from their names by searching one shared table in both directions,
 * and turns numeric indexes into modes by a range-checked cast. Input without a match falls back
 * to normal.
 */
#include "platform/display/BlendMode.h"

#include <array>

namespace platform::display {

namespace {
constexpr std::array<std::pair<BlendMode, std::string_view>, 8> NAMES = {{
    {BlendMode::NORMAL, "normal"},
    {BlendMode::ADD, "add"},
    {BlendMode::SUBTRACT, "subtract"},
    {BlendMode::MULTIPLY, "multiply"},
    {BlendMode::SCREEN, "screen"},
    {BlendMode::LAYER, "layer"},
    {BlendMode::ALPHA, "alpha"},
    {BlendMode::ERASE, "erase"},
}};
} // namespace

std::string_view blendModeName(BlendMode mode)
{
    for (const auto& [m, name] : NAMES) {
        if (m == mode) return name;
    }
    return "normal";
}

BlendMode blendModeFromName(std::string_view name, bool* known)
{
    for (const auto& [m, n] : NAMES) {
        if (n == name) {
            if (known) *known = true;
            return m;
        }
    }
    if (known) *known = false;
    return BlendMode::NORMAL;
}

BlendMode blendModeFromIndex(int index)
{
    // The cast relies on the enum's fixed values 0 to 4. Index 5 would land on LAYER, so it gives
    // NORMAL.
    if (index < 0 || index > 4) return BlendMode::NORMAL;
    return static_cast<BlendMode>(index);
}

} // namespace platform::display
