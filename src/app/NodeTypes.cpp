#include "app/NodeTypes.h"

#include "logic/NodeRegistry.h"

namespace app {

void registerNodeTypes()
{
    logic::registerCoreNodes();
}

} // namespace app
