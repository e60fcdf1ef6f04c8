#pragma once

namespace components {

enum class ScrollBarDirection { UP, DOWN };

} // namespace components
