/*
 * Collects an entity's two inputs for the current frame and sends 1 when fires() accepts them.
 * Signals arrive through evaluate(), and trigger() enters the same method with index -1, which
 * stores nothing and only asks for a decision. set_gateType() keeps the active flag, status and
 * picture in step with the type.
 */
#include "logic/logic/Gate.h"

#include "components/SimpleSprite.h"
#include "game/World.h"
#include "platform/assets/Assets.h"
#include "platform/display/Bitmap.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::logic {

using platform::runtime::Json;

void Gate::construct(IBehaviorHost& host, const Value* data)
{
    _gateType = GateType::AND;
    name = "Logic Gate";
    passIndices = {false, false, true};
    inputNames = {"a", "b"};
    outputNames = {"out"};
    iconName = "AND.png";
    initNode(host, data, 2, 1);
    readGateType(data);
    // Needed here as well as in set_gateType, because readGateType returns early when there is no
    // usable stored type. The same holds for the status below.
    updateIcon();
    isTrigger = true;
    set_status(gateTypeName(_gateType));
}

void Gate::readGateType(const Value* data)
{
    if (!data || !data->is_object()) return;
    const Value* stored = Json::find(*data, "gateType");
    if (!stored || stored->is_null()) return;
    std::optional<GateType> type;
    // A stored value that is not text leaves the type empty and is handled like an unknown name.
    if (stored->is_string()) type = gateTypeByName(stored->get<std::string>());
    if (!type) {
        // The node and its links stay; only the setting falls back.
        QLOG(toString(), " unable to deserialize property:gateType from data object:", Json::stringify(*data));
        QLOG("... error info:no gate type named ", Json::stringify(*stored), "; the gate stays ",
             gateTypeName(_gateType));
        return;
    }
    set_gateType(*type);
}

void Gate::writeData(SavedRecord& record) const
{
    Node::writeData(record);
    record.value("gateType", gateTypeName(_gateType));
}

GateType Gate::set_gateType(GateType type)
{
    _gateType = type;
    // NAND and XOR fire only at a negative index, which trigger() supplies, so they depend on this
    // flag. AND and OR wait for arriving signals.
    set_active(type == GateType::NOR || type == GateType::XNOR || type == GateType::NAND || type == GateType::XOR);
    set_status(gateTypeName(type));
    updateIcon();
    return type;
}

void Gate::updateIcon()
{
    if (!icon) return;
    while (icon->numChildren() > 0) icon->removeChildAt(0);
    // The packaged picture's own path: no leading slash.
    auto picture =
        platform::assets::Assets::getBitmapData("assets/icons/behaviors/" + gateTypeName(_gateType) + ".png");
    if (picture) icon->addChild(platform::display::Bitmap::create(picture));
}

void Gate::addImage()
{
    Node::addImage();
    updateIcon();
}

void Gate::trigger(const EntityPtr& entity, double time)
{
    evaluate(entity, 1, -1);
}

bool Gate::fires(const FrameData& r, int index) const
{
    // UNSET is -999, so an input that received nothing counts as false here.
    const bool a = r.a >= 1;
    const bool b = r.b >= 1;
    switch (_gateType) {
    case GateType::AND:
        return r.get_hasBoth() && a && b;
    case GateType::OR:
        return true;
    case GateType::NAND:
        // Waits for a poll: when a = 1 arrives first, b may still follow in the same frame, and
        // deciding at once would fire too early.
        return !(r.get_hasBoth() && a && b) && index < 0;
    case GateType::NOR:
        // Two unset inputs are both false, so a poll in a frame without signals fires; XNOR does
        // the same because they are equal.
        return !a && !b;
    case GateType::XOR:
        return a != b && index < 0;
    case GateType::XNOR:
        return a == b;
    }
    return false;
}

void Gate::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    FrameData& record = _states.ensure(entity, FrameData{});
    frameData = &record;
    // Must run before the new value is stored, since a change of frame clears both inputs. A
    // repeated signal on one input within a frame replaces the earlier one.
    record.set_frame(game::World::frame);
    if (inputIndex == 0)
        record.a = value;
    else if (inputIndex == 1)
        record.b = value;
    // The base evaluate is reached only when the gate fires, so signals that merely fill the
    // record do not get there.
    if (!fires(record, inputIndex)) return;
    Node::evaluate(entity, value, inputIndex);
    evaluateOutputs(entity, 1, 0);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Gate::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Gate>::create(*this, "logic-math-logic-gate");
}

} // namespace logic::logic
