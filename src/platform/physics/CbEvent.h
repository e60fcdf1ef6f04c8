#pragma once
// The moment of an interaction that a listener is told about: the step two bodies start to interact, every
// step they keep interacting, or the step they stop.

namespace platform::physics {

enum class CbEvent { BEGIN, ONGOING, END };

} // namespace platform::physics
