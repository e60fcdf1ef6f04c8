/*
 * Names the two axes along which a slider can run.
 */
#pragma once

namespace components {

enum class SliderOrientation { HORIZONTAL, VERTICAL };

} // namespace components
