#pragma once
// The display sprite of the kit: a creation step that calls addChildren once, and child insertion cut down to
// list bookkeeping (no stage reference passed on, no "added" or "addedToStage"), so building a widget tree
// costs nothing per level of depth. A subtree built this way gets its stage when its root is added to an
// on-stage container the ordinary way.

#include "platform/display/Sprite.h"

#include <memory>

namespace components {

class SimpleSprite : public platform::display::Sprite {
public:
    SimpleSprite() = default;
    // A bare sprite with its children added (addChildren runs once).
    static std::shared_ptr<SimpleSprite> create();

    // Hook in which a subclass creates its child display objects; empty here.
    virtual void addChildren() { }

    // Raises "Invalid index position <index>" (platform::runtime::Error) for an index below 0 or above the
    // number of children; the child list is then unchanged.
    platform::display::DisplayObjectPtr addChildAt(platform::display::DisplayObjectPtr child, int index) override;
};

} // namespace components
