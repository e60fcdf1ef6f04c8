#include "platform/display/RenderToBitmap.h"

#include "platform/display/ArgbPixel.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"

#include <vector>

namespace platform::display {

bool renderToBitmap(BitmapData& target, DisplayObject& source, const geom::Matrix* matrix,
                    const geom::ColorTransform* colorTransform, BlendMode blendMode, const geom::Rectangle* clip,
                    bool smoothing)
{
    if (target.isEmpty()) return false;
    // Never destroyed: its GL objects belong to whatever context was current when it drew, which may be gone
    // by the time static destructors would run.
    static Renderer* own = new Renderer();
    Stage* stage = source.stage();
    Renderer& renderer = stage ? stage->renderer() : *own;

    int width = target.width();
    int height = target.height();
    size_t count = size_t(width) * size_t(height);
    std::vector<uint32_t> before(count);
    const uint32_t* straight = target.data();
    for (size_t i = 0; i < count; ++i) before[i] = ArgbPixel::premultiply(straight[i]);
    std::vector<uint32_t> pixels = before;
    if (!renderer.renderToPixels(source, matrix ? *matrix : geom::Matrix(),
                                 colorTransform ? *colorTransform : geom::ColorTransform(), blendMode, clip, smoothing,
                                 width, height, pixels)) {
        return false;
    }
    // Pixels the drawing did not touch keep their exact straight value (premultiplying loses the colour of
    // transparent and the precision of translucent pixels).
    uint32_t* out = target.mutableData();
    bool changed = false;
    for (size_t i = 0; i < count; ++i) {
        if (pixels[i] == before[i]) continue;
        out[i] = ArgbPixel::unpremultiply(pixels[i]);
        changed = true;
    }
    if (changed) target.markChanged();
    return true;
}

} // namespace platform::display
