#pragma once
// Kinds of gradient fill: LINEAR runs along the x axis of the gradient box, RADIAL outwards from its centre.

namespace platform::display {

enum class GradientType { LINEAR, RADIAL };

} // namespace platform::display
