#pragma once
// How a display object or tile is composited onto what lies below it. The first five are the tile blend modes
// in the order game data numbers them (0 normal .. 4 screen).

#include <string>
#include <string_view>

namespace platform::display {

enum class BlendMode { NORMAL = 0, ADD = 1, SUBTRACT = 2, MULTIPLY = 3, SCREEN = 4, LAYER, ALPHA, ERASE };

// "normal", "add", "subtract", "multiply", "screen", "layer", "alpha", "erase".
std::string_view blendModeName(BlendMode mode);
// The mode of a name above; an unknown name gives NORMAL and sets *known to false when given.
BlendMode blendModeFromName(std::string_view name, bool* known = nullptr);
// The mode of game data's index 0-4; anything else is NORMAL.
BlendMode blendModeFromIndex(int index);

} // namespace platform::display
