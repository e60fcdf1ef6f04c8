#pragma once
// What the renderer hands each display object while it walks the tree: where the object's own coordinates land
// on the render target, the colour transform to apply (alpha of every ancestor included) and how to composite.

#include "platform/display/BlendMode.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"

namespace platform::display {

struct RenderState {
    // Object coordinates -> target pixels (y down, origin top left).
    geom::Matrix matrix;
    // Concatenated colour transforms of the object and its ancestors; alpha is in alphaMultiplier.
    geom::ColorTransform colorTransform;
    BlendMode blendMode = BlendMode::NORMAL;
};

} // namespace platform::display
