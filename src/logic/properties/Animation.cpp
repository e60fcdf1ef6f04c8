/*
 * Drives one named animation on the image of the entity a signal arrives for. Construction sets
 * defaults, lets the saved data overwrite them and falls back to the image's first animation when
 * no name was saved. Each signal then passes the checks in evaluate, which prepares the completion
 * function before select hands it to the image together with the node's settings. The running
 * animation belongs to the image and not to the node, so start and stop compare names before they
 * act.
 */
#include "logic/properties/Animation.h"

#include "assets/Animation.h"
#include "assets/Image.h"
#include "core/EntityClass.h"
#include "core/IEntity.h"
#include "logic/Port.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::properties {

void Animation::construct(IBehaviorHost& host, const Value* data)
{
    // The defaults have to be in place before serializable is called, because its setters write
    // the same fields; resetting them later would wipe the loaded settings.
    animationName.reset();
    loop = false;
    playAll = false;
    priority = 0;
    lastFrameSticky = false;
    callback = nullptr;
    declare("Animation", {"start", "stop", "go to"}, {"play", "done"}, {true, true}, "film.png");
    set_active(true);
    initDeclared(host, data);
    serializable(
        data,
        {SavedKey::text<Animation>(
             "animationName", [](const Animation& n) { return n.animationName; },
             [](Animation& n, std::optional<std::string> v) { n.animationName = std::move(v); }),
         SavedKey::boolean<Animation>(
             "loop", [](const Animation& n) { return n.loop; }, [](Animation& n, bool v) { n.loop = v; }),
         SavedKey::boolean<Animation>(
             "playAll", [](const Animation& n) { return n.playAll; }, [](Animation& n, bool v) { n.playAll = v; }),
         SavedKey::integer<Animation>(
             "priority", [](const Animation& n) { return n.priority; }, [](Animation& n, int v) { n.priority = v; }),
         SavedKey::boolean<Animation>(
             "lastFrameSticky", [](const Animation& n) { return n.lastFrameSticky; },
             [](Animation& n, bool v) { n.lastFrameSticky = v; })});
    makeDynamic();
    // Comes after the saved data so that a stored name wins. Without an image the name stays
    // unset, and evaluate then refuses to run.
    if (!animationName || animationName->empty()) selectDefaultAnimation();
    if (playAll) {
        QLOG("Found old Animation with playAll enabled. Upgrade...");
        // A saved priority of 0 becomes 1 and 1 stays 1, while 2 or more is kept. The flag itself
        // stays set, so a repeated construction gives the same result.
        if (priority < 2)
            priority = 1;
        else
            QLOG("Already has an updated priority, ignore...");
    }
    set_status(animationName);
}

void Animation::selectDefaultAnimation()
{
    auto image = entityClass ? entityClass->get_image() : nullptr;
    if (!image) return;
    auto names = image->get_animationNames();
    if (!names.empty()) animationName = names.front();
}

void Animation::validate()
{
    auto image = entityClass ? entityClass->get_image() : nullptr;
    if (!image || image->get_animationNames().empty())
        errorMessage = "No animations available, first create one in the sprite editor.";
    else
        errorMessage.reset();
}

bool Animation::select(assets::Image& image)
{
    // The last argument is the negated setting: a sticky last frame passes false.
    return image.selectAnimation(animationName, priority, loop, callback, !lastFrameSticky);
}

void Animation::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    auto image = entity ? entity->get_image() : nullptr;
    if (!image) {
        QLOG("ERROR! attempting to animate missing image on entity:",
             entity ? entity->toString() : std::string("null"));
        return;
    }
    if (!animationName || animationName->empty()) {
        QLOG("WARNING! cannot animate - no animation selected");
        errorMessage = "No animation selected";
        if (get_renderable()) displayErrors(errorMessage);
        return;
    }
    const auto& current = image->get_currentAnimation();
    // A start signal for the animation that is already running is dropped before the base class
    // sees it, so it neither restarts the animation nor sends "play" again.
    if (inputIndex == 0 && current && current->get_name() == *animationName && current->get_running()) return;
    Node::evaluate(entity, value, inputIndex);
    // The completion function is built only when something is linked to "done", and before select,
    // which passes it on.
    if (outputs.size() > 1 && !outputs[1]->links.empty()) {
        QLOG("new callback created:", toString());
        // Weak on both sides: a released entity or a node gone since the start hears nothing.
        std::weak_ptr<Node> weakNode = weak_from_this();
        std::weak_ptr<core::IEntity> weakEntity = entity;
        // The value is captured by copy: a start with 5 sends 5 on "done", whatever signals arrive
        // in between.
        callback = [weakNode, weakEntity, value] {
            auto node = weakNode.lock();
            if (!node || node->isCleanedUp()) return;
            auto target = weakEntity.lock();
            if (!target) {
                QLOG("callback fired for a released entity, nothing sent:", node->toString());
                return;
            }
            QLOG("callback fired ", node->toString());
            node->evaluateOutputs(target, value, 1);
        };
    }
    if (inputIndex == 0) {
        if (select(*image) && image->get_currentAnimation()) image->get_currentAnimation()->set_running(true);
        evaluateOutputs(entity, value, 0);
    } else if (inputIndex == 1) {
        // Stops only this node's own animation. When another one is current it is left alone and
        // "done" is not sent.
        if (current && current->get_name() == *animationName) {
            current->reset();
            image->revert();
            evaluateOutputs(entity, value, 1);
        }
    } else {
        select(*image);
        if (!image->get_currentAnimation()) {
            QLOG("ERROR: unable to select animation :(");
            return;
        }
        image->get_currentAnimation()->goTo(value);
    }
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Animation::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Animation>::create(*this, "properties-animation");
}

} // namespace logic::properties
