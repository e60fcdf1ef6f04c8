#include "logic/IBehaviorHost.h"

#include "logic/BehaviorReader.h"
#include "logic/Node.h"
#include "model/BehaviorComponent.h"

namespace logic {

IBehaviorHost::~IBehaviorHost() = default;

std::shared_ptr<model::BehaviorComponent> IBehaviorHost::ensureBehaviorComponent()
{
    if (behaviorComponent) return behaviorComponent;
    auto made = std::make_shared<model::BehaviorComponent>();
    behaviorComponent = made;
    dispatchBehaviorsAdded();
    return made;
}

void IBehaviorHost::addNode(const NodePtr& node)
{
    ensureBehaviorComponent()->addNode(node);
}

void IBehaviorHost::sortTriggers()
{
    if (behaviorComponent) behaviorComponent->sortTriggers(*this);
}

void IBehaviorHost::saveBehaviors()
{
    if (behaviorComponent) behaviorComponent->save(get_id());
}

void IBehaviorHost::addBehaviorsFromJSON(const platform::runtime::Json::Value& json, bool regenerateIds)
{
    BehaviorReader::read(*this, json, regenerateIds);
}

void IBehaviorHost::cleanupBehaviors()
{
    if (!behaviorComponent) return;
    auto component = behaviorComponent;
    component->cleanup();
}

} // namespace logic
