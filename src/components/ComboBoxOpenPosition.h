/*
 * Names the side of a drop-down box on which its list opens.
 */
#pragma once

namespace components {

enum class ComboBoxOpenPosition { TOP, BOTTOM };

} // namespace components
