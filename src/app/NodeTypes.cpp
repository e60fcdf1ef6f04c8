/*
 * Fills the shared node registry by calling each package's registration function in a fixed order,
 * core nodes first.
 */
#include "app/NodeTypes.h"

#include "logic/NodeRegistry.h"
#include "logic/components/ComponentNodes.h"
#include "logic/components/PhysicsActionNodes.h"
#include "logic/gameflow/GameFlowNodes.h"
#include "logic/hud/HudNodes.h"
#include "logic/logic/LogicNodes.h"
#include "logic/multiplayer/MultiplayerNodes.h"
#include "logic/triggers/TriggerNodes.h"

namespace app {

// A new node package needs its own call here. Physics actions and components share a namespace but
// register separately.
void registerNodeTypes()
{
    logic::registerCoreNodes();
    logic::logic::registerLogicNodes();
    logic::triggers::registerTriggerNodes();
    logic::components::registerPhysicsActionNodes();
    logic::multiplayer::registerMultiplayerNodes();
    logic::components::registerComponentNodes();
    logic::gameflow::registerGameFlowNodes();
    logic::hud::registerHudNodes();
}

} // namespace app
