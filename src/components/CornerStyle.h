#pragma once
// How a corner of a sliced rectangle is drawn.

namespace components {

enum class CornerStyle { Round = 0, Square = 1 };

} // namespace components
