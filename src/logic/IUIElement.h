#pragma once
// What an entity class reaches of its HUD nodes: each builds and drops one on-screen component, which the class
// puts into the current level's UI layer and takes off again (IBehaviorHost::refreshUI / removeUI). The HUD node
// base of logic::hud implements it; the graph core knows no HUD type.

#include <memory>

namespace platform::display {
class DisplayObject;
}

namespace logic {

class IUIElement {
public:
    virtual ~IUIElement() = default;

    // Builds the node's component (placed, not yet on any layer).
    virtual void createComponent() = 0;
    // Drops the node's component; the class has taken it off screen first.
    virtual void destroyComponent() = 0;
    // The component, or null while the node has none.
    virtual std::shared_ptr<platform::display::DisplayObject> get_uiComponent() const = 0;
};

} // namespace logic
