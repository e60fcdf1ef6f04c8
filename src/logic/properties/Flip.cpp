/*
 * Mirrors an entity's image and keeps its body and attachments in step. evaluate sets the image's
 * axis, flips it if its state has to change, turns the body through turnBody, and only then passes
 * the new angle and the flip to the attachments. The mirrored state is kept in the image, so
 * several nodes acting on one entity see the same state.
 */
#include "logic/properties/Flip.h"

#include "assets/Image.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "platform/physics/Body.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <numbers>

namespace logic::properties {

void Flip::construct(IBehaviorHost& host, const Value* data)
{
    vertical = false;
    globalAxis = false;
    declare("Flip", {"flip", "back", "toggle"}, {"out", "out", "out"}, {true, true, true}, "flip.png");
    set_active(true);
    initDeclared(host, data);
    serializable(
        data,
        {SavedKey::boolean<Flip>(
             "vertical", [](const Flip& n) { return n.vertical; }, [](Flip& n, bool v) { n.vertical = v; }),
         SavedKey::boolean<Flip>(
             "globalAxis", [](const Flip& n) { return n.globalAxis; }, [](Flip& n, bool v) { n.globalAxis = v; })});
    makeDynamic();
}

void Flip::turnBody(core::Entity& e)
{
    const int r = e.get_rot();
    // With r = 30 the new angle is 150 for the global axis and 210 otherwise.
    e.rotate(globalAxis ? 180 - r : r + 180, false, false);
    auto* c = e.get_entityClass();
    // Only a capsule goes on from here: its shapes are turned by a further half turn within the
    // body.
    if (!c || c->collider != core::EntityClass::COLLIDER_CAPSULE) return;
    if (auto* body = engineBodyOf(e)) body->rotateShapes(std::numbers::pi);
}

void Flip::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    auto* e = entityOf(entity);
    auto image = e ? e->get_image() : nullptr;
    if (!image) {
        QLOG("unable to flip invalid entioy:", entity ? entity->toString() : std::string("null"));
        // Without an image nothing is mirrored, but the graph still continues.
        evaluateOutputs(entity, value, inputIndex);
        return;
    }
    image->verticalFlip = vertical;
    if (inputIndex == 0) {
        // An image already mirrored is skipped, as a second "flip" would otherwise turn the body
        // back by another half turn.
        if (!image->reversed) {
            image->flip(true);
            turnBody(*e);
        }
    } else if (inputIndex == 1) {
        if (image->reversed) {
            image->flip(false);
            turnBody(*e);
        }
    } else {
        image->flip(!image->reversed);
        turnBody(*e);
    }
    // A copy: a node downstream may attach or detach while this runs.
    auto attachments = e->attachments;
    for (const auto& a : attachments) {
        if (!a || !a->rotateWithAttacher) continue;
        // Must follow turnBody, because the attachment takes over the entity's new angle.
        a->rotate(e->get_rot(), false, false);
        auto attachedImage = a->get_image();
        if (attachedImage) attachedImage->verticalFlip = vertical;
        a->xformDirty = true;
        if (inputIndex < 0 || inputIndex > 2) {
            QLOG("invalid flip index");
            continue;
        }
        if (!attachedImage) continue;
        // Attachments are flipped without the check made for the entity itself. A toggle inverts
        // each one's own state, so one that was mirrored opposite to the entity stays opposite.
        if (inputIndex == 0)
            attachedImage->flip(true);
        else if (inputIndex == 1)
            attachedImage->flip(false);
        else
            attachedImage->flip(!attachedImage->reversed);
    }
    evaluateOutputs(entity, value, inputIndex);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Flip::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Flip>::create(*this, "properties-flip");
}

} // namespace logic::properties
