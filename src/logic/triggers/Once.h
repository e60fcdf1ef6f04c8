#pragma once
// Sends 1 on "out" the first time it is polled for an entity, and never again for that entity until a reset
// lets it fire again (entities of a persistent class keep their mark unless resetOnLevelStart is set).

#include "logic/Node.h"
#include "logic/triggers/EntityTable.h"

namespace logic::triggers {

class Once : public Node {
public:
    inline static const std::string TYPE = "logic.triggers.Once";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void trigger(const EntityPtr& entity, double time) override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;

    bool resetOnLevelStart = false;
    // Whether the entity has fired since its last reset.
    bool hasFired(const EntityPtr& entity) const { return entities.contains(entity); }

private:
    EntityTable<bool> entities;
};

} // namespace logic::triggers
