#pragma once
// Reads one property (position, opacity, rotation or velocity) of the entity whose graph runs, or of one other
// entity of the level chosen by id, and sends it on. The other entity is looked up once and remembered until
// the next reset; a remembered entity that has been released is looked up again.

#include "logic/properties/ActionNode.h"
#include "math/Vector2D.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace logic::properties {

class Extractor : public ActionNode {
public:
    // The properties it reads, in the order the panel offers them.
    static inline const std::array<std::string, 6> availableProps = {"x",        "y",          "alpha",
                                                                     "rotation", "x velocity", "y velocity"};

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;

    // The value of `prop` on `entity`, truncated toward zero; 0 for a property not in availableProps.
    int extract(const std::optional<std::string>& prop, core::IEntity& entity);
    // "this " or "other " and the property; empty without a property.
    void updateStatus();

    // Below 1: the entity whose graph runs; otherwise the id of the entity to read.
    int targetId = 0;
    std::optional<std::string> prop;
    // Looked-up targets by id, held weakly: a released entity is never kept alive or reached.
    std::map<int, std::weak_ptr<core::IEntity>> states;
    math::Vector2D velocityCache;

private:
    std::shared_ptr<core::IEntity> findTarget();
};

} // namespace logic::properties
