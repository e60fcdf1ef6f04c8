/*
 * Names the two ways a held stepper button can repeat.
 */
#pragma once

namespace components {

enum class NumericStepperDirection { UP, DOWN };

} // namespace components
