// The editor view of a node: body, labels, ports, selection frame, snapping and placing on a canvas. Nothing of
// it is built or drawn in a play-only build.
#include "app/Builder.h"
#include "components/SimpleSprite.h"
#include "logic/IBehaviorHost.h"
#include "logic/LiveMode.h"
#include "logic/Node.h"
#include "logic/NodeGroup.h"
#include "math/GridUtils.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "ui/Workbench.h"

namespace logic {

bool Node::isOnStage() const
{
    return sprite && sprite->stage() != nullptr;
}

bool Node::set_selected(bool value)
{
    _selected = value;
    draw();
    return _selected;
}

void Node::showHighlight()
{
    _selected = true;
    indicateSelected(true);
    LiveMode::enableNode(this);
}

void Node::snap()
{
    if (!sprite) return;
    using platform::runtime::NumberFormat;
    sprite->setX(math::GridUtils::snapTo(NumberFormat::toInt(sprite->x()), 90));
    sprite->setY(math::GridUtils::snapTo(NumberFormat::toInt(sprite->y()), 32));
}

void Node::addToWorkbench()
{
    if (!sprite) return;
    if (sprite->parent()) {
        QLOG("Error, node '", toString(), "' already has a parent, cannot add to new Workbench");
        return;
    }
    if (auto* wb = ui::Workbench::get_inFocus()) {
        wb->addNode(this);
        snap();
        return;
    }
    const auto& group = get_group();
    auto wb = ui::Workbench::byGroupId(entityClass, NodeGroup::emptyGroupId(group) ? std::string() : *group);
    wb->addNode(this);
    indicateSelected(false);
}

} // namespace logic

namespace logic {

void Node::makeRenderable(bool force)
{
    if (app::Builder::playOnly) return;
    if (_renderable && !force) return;
    _renderable = true;
    draw();
}

void Node::draw()
{
    if (app::Builder::playOnly) return;
}

void Node::indicateSelected(bool on)
{
    if (_hover) _hover->setVisible(on);
}

void Node::displayErrors(const std::optional<std::string>& message)
{
    if (app::Builder::playOnly) return;
    validate();
    if (message) errorMessage = message;
}

} // namespace logic
