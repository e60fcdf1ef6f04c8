#pragma once
// Changes the friction, bounce or density of every shape of the body of the entity whose graph runs, for as
// long as that body lasts (a rebuilt body takes its class's settings again). Friction and bounce are percent of
// 1.0, density fiftieths of 1.0 (at least 0.1). Sends the signal on.

#include "logic/properties/ActionNode.h"

namespace logic::properties {

class Material : public ActionNode {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
};

} // namespace logic::properties
