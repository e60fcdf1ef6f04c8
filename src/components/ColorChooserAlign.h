#pragma once

namespace components {

enum class ColorChooserAlign { TOP, BOTTOM };

} // namespace components
