#pragma once
// News of an entity class, or of its image, for the entities of the class: behaviours added, physics settings,
// bitmap and bounds, game layer. Any type is accepted; the system sends the six constants.

#include "platform/events/Event.h"

namespace events {

class EntityClassEvent : public platform::events::Event {
public:
    inline static const std::string BEHAVIORS_ADDED = "addBehaviors";
    inline static const std::string PHYSICS_CHANGED = "physicsChanged";
    inline static const std::string BITMAP_CHANGED = "bitmapChanged";
    inline static const std::string BITMAP_BOUNDS_CHANGED = "bitmapBoundsChanged";
    inline static const std::string GAME_LAYER_REMOVED = "gameLayerRemoved";
    inline static const std::string GAME_LAYER_ADDED = "gameLayerAdded";

    explicit EntityClassEvent(std::string type, bool bubbles = false, bool cancelable = false);

    std::shared_ptr<platform::events::Event> clone() const override;
    std::string toString() const override;
};

} // namespace events
