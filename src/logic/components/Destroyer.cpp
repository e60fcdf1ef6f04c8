#include "logic/components/Destroyer.h"

#include "core/Entity.h"
#include "core/Particle.h"
#include "game/Level.h"
#include "logic/components/PlayAccess.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <algorithm>

namespace logic::components {

void Destroyer::construct(IBehaviorHost& host, const Value* data)
{
    name = "Destroyer";
    iconName = "cross.png";
    passIndices = {true};
    inputNames = {"destroy"};
    outputNames = {"out"};
    initNode(host, data, 1, 1);
    set_active(true);
}

void Destroyer::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // Whatever held the entity may let it go below; the nodes after "out" still read it.
    EntityPtr keep = entity;
    if (auto e = PlayAccess::entity(keep)) {
        if (auto particle = e->particle.lock()) {
            particle->deactivate();
        } else if (auto carrier = e->attachedTo.lock()) {
            // Detached once already (its carrier keeps the link): it left play then.
            const auto& list = carrier->attachments;
            if (std::find(list.begin(), list.end(), e) != list.end()) carrier->detach(e);
        } else if (auto level = PlayAccess::level()) {
            level->removeFromGame(keep);
        }
    }
    evaluateOutputs(keep, value, inputIndex);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Destroyer::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Destroyer>::create(*this, "components-destroyer");
}

} // namespace logic::components
