/*
 * Converts between pixels, grid cells and integer signals, and reads the world's offsets and frame
 * count. It keeps no state: each call reads the current values. Queries that need a world instance
 * test exists() first and fall back to false or a zero vector.
 */
#include "logic/properties/Units.h"

#include "app/Grid.h"
#include "core/Entity.h"
#include "game/Level.h"
#include "game/World.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/NumberFormat.h"

namespace logic::properties {

int Units::cellSize()
{
    return app::Grid::get_size();
}

double Units::cellCentre(int cell)
{
    const int g = cellSize();
    // Dividing by 2.0 keeps the half pixel: with g = 25, cell 2 gives 50 + 12.5 = 62.5.
    return static_cast<double>(cell) * g + g / 2.0;
}

int Units::cellOf(double pixel)
{
    const int g = cellSize();
    if (g == 0) return 0;
    // Truncation makes cell 0 reach to both sides of the origin: with g = 32, both -31 and 31 give
    // 0.
    return toInt(pixel / g);
}

int Units::toIntOutOfRange(double value)
{
    return platform::runtime::NumberFormat::toInt(value);
}

bool Units::legacyGame()
{
    if (!game::World::exists()) return false;
    return game::World::get_instance()->quarvelVersion < 2;
}

double Units::legacyOffsetXPixels()
{
    return static_cast<double>(core::Entity::legacyOffsetX) * cellSize();
}

double Units::legacyOffsetYPixels()
{
    return static_cast<double>(core::Entity::legacyOffsetY) * cellSize();
}

math::Vector2D Units::layerOffset()
{
    if (!game::World::exists()) return {};
    const auto& level = game::World::get_instance()->get_currentLevel();
    if (!level || !level->bgLayer) return {};
    return {level->bgLayer->x(), level->bgLayer->y()};
}

int Units::frame()
{
    return game::World::frame;
}

} // namespace logic::properties
