#pragma once
// Kinds of gradient fill; only linear gradients are drawn along their box, radial ones from its centre.

namespace platform::display {

enum class GradientType { LINEAR, RADIAL };

} // namespace platform::display
