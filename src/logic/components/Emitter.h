#pragma once
// Throws out pooled particles of a chosen class from the entity whose graph fires "emit": each entity gets its
// own particle emitter on its first "emit", made with the node's lifetime, force and rotation settings of that
// moment. The direction is the entity's facing (or (1, 0) when independent) turned by `angle` degrees.

#include "logic/Node.h"
#include "logic/components/PerEntity.h"
#include "math/Vector2D.h"
#include "util/OrderedMap.h"

#include <memory>
#include <string>

namespace core {
class ParticleEmitter;
}

namespace logic::components {

class Emitter : public Node {
public:
    // Every Emit node of the program; the level resets them all when it unloads.
    static inline util::OrderedMap<Node*, std::weak_ptr<Node>> emitterNodes;
    // Resets every node of emitterNodes.
    static void resetEmitterNodes();

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;
    void cleanup() override;

    // The emitter of an entity, null before its first "emit" and after a reset.
    std::shared_ptr<core::ParticleEmitter> emitterOf(const core::IEntity& entity);

    int entityClassId = 0;
    int maxAge = 10;
    int force = 2;
    bool rotate = false;
    int angle = 0;
    bool independent = false;
    math::Vector2D fwdVec;

private:
    void retire(const std::shared_ptr<core::ParticleEmitter>& emitter);

    PerEntity<std::shared_ptr<core::ParticleEmitter>> emitters;
};

} // namespace logic::components
