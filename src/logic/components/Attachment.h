#pragma once
// Gives the entity whose graph fires "on" a companion of a chosen class, centred on it and carried with it
// every frame (turning with it when `rotate` is set); "off" drops the companion again. One companion per
// carrier and node; companions have transient ids and are never in the level's lists.

#include "logic/Node.h"
#include "logic/components/PerEntity.h"

#include <memory>

namespace core {
class Entity;
class EntityClass;
} // namespace core

namespace logic::components {

class Attachment : public Node {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;

    int get_entityClassId() const { return _entityClassId; }
    int set_entityClassId(int id);
    // The companion this node gave the carrier, while it is still attached to it; else null.
    std::shared_ptr<core::Entity> companionOf(const core::Entity& carrier);

    bool rotate = false;
    std::weak_ptr<core::EntityClass> attachmentClass;

private:
    void attach(const std::shared_ptr<core::Entity>& carrier);
    // Detaches the entry's companion when it is still attached to that carrier, and forgets the entry.
    void drop(std::uint64_t serial, const PerEntity<std::weak_ptr<core::Entity>>::Entry& entry, bool spare);

    int _entityClassId = 0;
    PerEntity<std::weak_ptr<core::Entity>> entityToAttachment;
};

} // namespace logic::components
