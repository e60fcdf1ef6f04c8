/*
 * Keeps one HUD component's place in two forms, the stored coordinates in comp_x and comp_y and
 * the component's own screen position, and converts between them. Construction reads the stored
 * place before the node is entered with its class, and createComponent then moves the component
 * there. In build mode a mouse press starts a drag and puts a listener on the stage; the release
 * writes the new place back and has the entity class save its behaviours. destroyComponent and
 * cleanup both run abandonDrag, so the stage keeps no listener of a node that is going away.
 */
#include "logic/hud/UINode.h"

#include "app/Builder.h"
#include "app/Grid.h"
#include "game/IWorld.h"
#include "logic/IBehaviorHost.h"
#include "logic/properties/Units.h"
#include "platform/display/InteractiveObject.h"
#include "platform/display/Lib.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"

#include <cmath>

namespace logic::hud {

using platform::events::MouseEvent;
using platform::runtime::Json;
using properties::Units;

namespace {
// A stored "comp_x"/"comp_y": numbers truncated toward zero, anything else (absent included) 0, logged when
// present but no number.
int storedPlace(const UINode& node, const Json::Value& data, const char* key)
{
    const Json::Value* v = Json::find(data, key);
    if (!v || v->is_null()) return 0;
    if (v->is_number()) return Units::toInt(v->get<double>());
    QLOG(node.describe(), " unable to read ", key, " from data object:", Json::stringify(data), " - using 0");
    return 0;
}
} // namespace

UINode::~UINode() = default;

void UINode::initUINode(IBehaviorHost& host, const Value* data, int inputCount, int outputCount)
{
    comp_x = 0;
    comp_y = 0;
    if (data && data->is_object()) {
        comp_x = storedPlace(*this, *data, "comp_x");
        comp_y = storedPlace(*this, *data, "comp_y");
    }
    // The place is read before this point because addUINode may build the component at once.
    // shared_from_this needs the node to be owned by a shared_ptr already, so this cannot run from
    // a constructor.
    initNode(host, data, inputCount, outputCount);
    host.addUINode(shared_from_this());
    app::Grid::flashUILayer();
}

// With a legacy offset of 16, a stored 100 is shown at 84, and screenToStoredX turns 84 back into
// 100.
int UINode::storedToScreenX(int x)
{
    return Units::legacyGame() ? Units::toInt(x - Units::legacyOffsetXPixels()) : x;
}

int UINode::storedToScreenY(int y)
{
    return Units::legacyGame() ? Units::toInt(y - Units::legacyOffsetYPixels()) : y;
}

int UINode::screenToStoredX(double x)
{
    // The fraction goes before the shift is added: with an offset of 16, 84.7 becomes 84 and is
    // stored as 100.
    const int whole = Units::toInt(x);
    return Units::legacyGame() ? Units::toInt(whole + Units::legacyOffsetXPixels()) : whole;
}

int UINode::screenToStoredY(double y)
{
    const int whole = Units::toInt(y);
    return Units::legacyGame() ? Units::toInt(whole + Units::legacyOffsetYPixels()) : whole;
}

void UINode::placeComponent()
{
    if (comp) comp->move(storedToScreenX(comp_x), storedToScreenY(comp_y));
}

std::string UINode::describe() const
{
    return (name ? *name : std::string("null")) + " " + get_id();
}

void UINode::createComponent()
{
    if (!comp) return;
    comp->setButtonMode(true);
    comp->addEventListener(MouseEvent::MOUSE_DOWN, this, &UINode::onMouseDownComp);
    placeComponent();
}

void UINode::destroyComponent()
{
    // Must come before comp.reset(), since it compares the component with the dragged sprite.
    abandonDrag();
    if (comp) comp->removeEventListener(MouseEvent::MOUSE_DOWN, this, &UINode::onMouseDownComp);
    comp.reset();
}

void UINode::close(platform::events::Event&)
{
    auto root = platform::display::Lib::current();
    platform::display::Stage* stage = root ? root->stage() : nullptr;
    if (!stage && comp) stage = comp->stage();
    if (!stage) return;
    stage->setStageFocusRect(false);
    // The cast gives null when there is no current world or it is not an interactive object, and
    // that null is passed on as the focus.
    stage->setFocus(dynamic_cast<platform::display::InteractiveObject*>(game::IWorld::get_current()));
}

void UINode::center()
{
    auto* world = game::IWorld::get_current();
    if (!comp || !world) return;
    // A view 321 wide and a component 100 wide give 110.5, cut to 110. comp_x and comp_y stay as
    // they were; writeData picks up the new place from the component.
    comp->move(std::trunc(world->get_viewWidth() / 2.0 - comp->width() / 2.0),
               std::trunc(world->get_viewHeight() / 2.0 - comp->height() / 2.0));
}

void UINode::reset(bool editing)
{
    if (!comp) return;
    comp->setButtonMode(editing);
    comp->setMouseEnabled(editing);
    comp->setMouseChildren(editing);
}

void UINode::cleanup()
{
    if (isCleanedUp()) {
        Node::cleanup();
        return;
    }
    // Read before the base cleanup, so the last step does not depend on what that leaves in
    // entityClass.
    IBehaviorHost* host = entityClass;
    Node::cleanup();
    abandonDrag();
    if (comp && comp->parent()) comp->parent()->removeChild(comp);
    if (host) host->removeUINode(this);
}

void UINode::writeData(SavedRecord& record) const
{
    record.value("comp_x", comp ? screenToStoredX(comp->x()) : comp_x);
    record.value("comp_y", comp ? screenToStoredY(comp->y()) : comp_y);
    Node::writeData(record);
}

void UINode::onMouseDownComp(MouseEvent& event)
{
    QLOG("ui node mouse down:", describe());
    if (app::Builder::mode != app::Builder::BUILD_MODE || !comp) return;
    startPos = platform::geom::Point(comp->x(), comp->y());
    auto root = platform::display::Lib::current();
    platform::display::Stage* stage = root ? root->stage() : comp->stage();
    if (stage) {
        stage->addEventListener(MouseEvent::MOUSE_UP, this, &UINode::onMouseUpStage);
        // Held weakly, so the listener can later be taken off the same stage without this node
        // keeping that stage alive.
        _dragStage = std::static_pointer_cast<platform::display::Stage>(stage->shared_from_this());
    }
    comp->startDrag(false);
    event.stopImmediatePropagation();
    app::Grid::set_cursorVisible(false);
}

void UINode::onMouseUpStage(MouseEvent& event)
{
    if (app::Builder::mode != app::Builder::BUILD_MODE) return;
    // The drag ends whatever follows: the stage listener is this drag's only.
    if (auto stage = _dragStage.lock()) stage->removeEventListener(MouseEvent::MOUSE_UP, this, &UINode::onMouseUpStage);
    _dragStage.reset();
    app::Grid::set_cursorVisible(true);
    if (!comp || isCleanedUp()) {
        startPos.reset();
        return;
    }
    if (platform::display::Sprite::draggedSprite() == comp.get()) comp->stopDrag();
    // Drops the fraction a drag can leave, so the place shown and the place stored agree: 57.8
    // becomes 57.
    comp->move(std::trunc(comp->x()), std::trunc(comp->y()));
    comp_x = screenToStoredX(comp->x());
    comp_y = screenToStoredY(comp->y());
    // A press released at its starting place saves nothing and lets the event travel on.
    if (!startPos || (comp->x() == startPos->x && comp->y() == startPos->y)) return;
    startPos.reset();
    if (entityClass) entityClass->saveBehaviors();
    event.stopImmediatePropagation();
}

void UINode::abandonDrag()
{
    // Without a drag the weak pointer yields nothing and this step is skipped, so callers need not
    // check first.
    if (auto stage = _dragStage.lock()) stage->removeEventListener(MouseEvent::MOUSE_UP, this, &UINode::onMouseUpStage);
    _dragStage.reset();
    if (comp && platform::display::Sprite::draggedSprite() == comp.get()) comp->stopDrag();
    startPos.reset();
}

} // namespace logic::hud
