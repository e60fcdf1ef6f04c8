#pragma once
// Plays ("start"), stops ("stop") and positions ("go to") one named animation of the image of the entity whose
// graph runs, and sends the start value on "done" when that animation has finished. Apart from
// assets::Animation, which is the animation itself.

#include "logic/properties/ActionNode.h"

#include <functional>
#include <optional>
#include <string>

namespace logic::properties {

class Animation : public ActionNode {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void validate() override;

    // The first animation of the class's image, when it has one.
    void selectDefaultAnimation();

    std::optional<std::string> animationName;
    bool loop = false;
    // Older graphs' setting, read only by the construction.
    bool playAll = false;
    int priority = 0;
    // Keep the last frame when the animation ends instead of going back to the still image.
    bool lastFrameSticky = false;
    // The completion function handed to the image with the animation.
    std::function<void()> callback;

private:
    // Makes the node's animation current on the image; false when the image has no animation of that name.
    bool select(assets::Image& image);
};

} // namespace logic::properties
