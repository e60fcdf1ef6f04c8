#pragma once
// Which interactions a listener hears of: contacts between solid shapes (COLLISION), overlaps involving a
// sensor shape (SENSOR), FLUID (never produced: there are no fluid shapes) or all of them (ANY).

namespace platform::physics {

enum class InteractionType { COLLISION, SENSOR, FLUID, ANY };

} // namespace platform::physics
