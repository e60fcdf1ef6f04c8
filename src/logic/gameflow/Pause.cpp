/*
 * Stops or restarts the world according to the input a signal arrives on, then passes the signal
 * on at the output of the same number.
 */
#include "logic/gameflow/Pause.h"

#include "game/World.h"
#include "platform/runtime/Log.h"

namespace logic::gameflow {

void Pause::construct(IBehaviorHost& host, const Value* data)
{
    name = "Pause";
    iconName = "pause.png";
    passIndices = {true, true};
    inputNames = {"pause", "play"};
    outputNames = {"out", "out"};
    initNode(host, data, 2, 2);
    set_active(true);
}

void Pause::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // Without a world only the pause or play call is skipped; the signal is still logged and sent
    // on.
    if (game::World::exists()) {
        auto world = game::World::get_instance();
        if (inputIndex == 0)
            world->pause();
        else
            world->play();
    }
    QLOG("[Paused]:", inputIndex == 0 ? "pause" : "play");
    evaluateOutputs(entity, value, inputIndex);
}

} // namespace logic::gameflow
