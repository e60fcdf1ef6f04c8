#pragma once
// Drawing a display subtree into bitmap data: the source's own transform is replaced by `matrix` (identity when
// null), `colorTransform` applies to everything drawn, `clip` (bitmap pixels) limits the drawing, `smoothing`
// filters bitmaps bilinearly. Vectors are never anti-aliased here, so colours read back are exactly the colours
// drawn. Uses the source's stage renderer when it has one, else a renderer of its own (with a hidden GL context
// when none is current).

#include "platform/display/BlendMode.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"

namespace platform::display {

class BitmapData;
class DisplayObject;

// False, logged, when nothing could be drawn (empty target, no GL); the target is then unchanged.
bool renderToBitmap(BitmapData& target, DisplayObject& source, const geom::Matrix* matrix,
                    const geom::ColorTransform* colorTransform, BlendMode blendMode, const geom::Rectangle* clip,
                    bool smoothing);

} // namespace platform::display
