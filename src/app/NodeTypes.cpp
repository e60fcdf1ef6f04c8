#include "app/NodeTypes.h"

#include "logic/NodeRegistry.h"
#include "logic/logic/LogicNodes.h"

namespace app {

void registerNodeTypes()
{
    logic::registerCoreNodes();
    logic::logic::registerLogicNodes();
}

} // namespace app
