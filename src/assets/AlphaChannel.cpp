/*
 * Turns an opacity into one of ten slots and fills that slot on first use; the merge test is
 * independent of this cache and only compares a class's frame with the grid size.
 */
#include "assets/AlphaChannel.h"

#include "app/Grid.h"
#include "core/IEntity.h"
#include "core/IEntityClass.h"
#include "platform/geom/ColorTransform.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"

namespace assets {

using platform::runtime::NumberFormat;

platform::display::BitmapDataPtr AlphaChannel::getChannel(double opacity)
{
    // Opacity 0.57 gives index 5 and level 0.5; opacity 1 gives 10 and is refused below.
    int index = NumberFormat::toInt(opacity * 10);
    double level = index / 10.0;
    index = NumberFormat::toInt(level * 10);
    if (index < 0 || index > 9) {
        QLOG("ERROR: invalid alpha channel requested:", index);
        return nullptr;
    }
    auto& square = channels[size_t(index)];
    if (!square) {
        const int side = 2 * app::Grid::get_size();
        // Starts as opaque red; the multiplier then scales only its alpha, to about half for level
        // 0.5.
        square = platform::display::BitmapData::create(side, side, true, 0xFFFF0000);
        platform::geom::ColorTransform transform;
        transform.alphaMultiplier = level;
        square->colorTransform(platform::geom::Rectangle(0, 0, side, side), transform);
    }
    return square;
}

bool AlphaChannel::canMergeAlpha(const core::IEntity* entity) const
{
    const core::IEntityClass* cls = entity ? entity->get_entityClass() : nullptr;
    // An entity that is null or has no class cannot be merged.
    if (!cls) return false;
    if (cls->imageRect.width > app::Grid::get_size()) return false;
    if (cls->imageRect.height > app::Grid::get_size()) return false;
    return true;
}

} // namespace assets
