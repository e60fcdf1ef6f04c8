/*
 * Switches the mouse pointer on or off by the input a signal arrives on, then passes the signal
 * on. It keeps no state of its own.
 */
#include "logic/hud/Cursor.h"

#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"
#include "util/UI.h"

namespace logic::hud {

void Cursor::construct(IBehaviorHost& host, const Value* data)
{
    name = "Cursor";
    passIndices = {true, true};
    inputNames = {"on", "off"};
    outputNames = {"out", "out"};
    iconName = "cursor.png";
    initNode(host, data, 2, 2);
}

// An index other than 0 or 1 leaves the pointer alone and is logged, yet the signal is still sent
// to the output of that index.
void Cursor::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    if (inputIndex == 0)
        util::UI::toggleCursor(true);
    else if (inputIndex == 1)
        util::UI::toggleCursor(false);
    else
        QLOG("Invalid index in Cursor:", inputIndex);
    evaluateOutputs(entity, value, inputIndex);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Cursor::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Cursor>::create(*this, "gui-cursor");
}

} // namespace logic::hud
