#pragma once
// What rendering and physics read of a level. Level implements it; it owns everything these accessors hand out.

#include "util/OrderedMap.h"

#include <memory>
#include <string>

namespace core {
class IEntity;
}
namespace platform::display {
class Sprite;
}
namespace sim {
class ISim;
}

namespace game {

class ILevel {
public:
    // The level's three entity sets, as passed to the render surface's insert and remove.
    static constexpr int MAP_BG = 0;
    static constexpr int MAP_FG = 1;
    static constexpr int MAP_UI = 2;

    // Entities by their key, in insertion order.
    using EntityMap = util::OrderedMap<std::string, std::shared_ptr<core::IEntity>>;

    virtual ~ILevel() = default;

    // The "background layer" sprite below the render surface; its x and y are the background offset.
    virtual std::shared_ptr<platform::display::Sprite> get_bgLayer() const = 0;
    // The foreground (game layer) entities; none unless the level keeps them.
    virtual const EntityMap& get_entities() const
    {
        static const EntityMap none;
        return none;
    }
    virtual const EntityMap& get_bgEntities() const = 0;
    virtual const EntityMap& get_uiEntities() const = 0;
    // The level's physics world (a sim::NapeSim); null only while the level is being replaced.
    virtual std::shared_ptr<sim::ISim> get_simulator() const = 0;
};

} // namespace game
