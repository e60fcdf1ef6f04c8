#pragma once
// Fires "hit" when an entity of its class starts touching a chosen other object: any object, any object of a
// target class (or of a class derived from it), or one placed entity; optionally only on chosen sides, and at
// most once per delay in processed frames. Listening happens at reset (begin-contact listeners in the level's
// physics space), recording inside the physics step (the contact goes to the entity's collide), firing when the
// entity's graph runs later in the same frame.

#include "logic/Node.h"
#include "logic/triggers/EntityTable.h"

#include <memory>
#include <vector>

namespace core {
class EntityClass;
}
namespace platform::physics {
class CbType;
class InteractionListener;
struct InteractionCallback;
} // namespace platform::physics

namespace logic::triggers {

class Collision : public Node {
public:
    inline static const std::string TYPE = "logic.triggers.Collision";
    static constexpr int TOP = 1;
    static constexpr int BOTTOM = 2;
    static constexpr int LEFT = 4;
    static constexpr int RIGHT = 8;
    static constexpr int ALL = 15;

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    bool get_active() const override { return true; }
    void validate() override;
    void trigger(const EntityPtr& entity, double time) override;
    // value: the contact's axis code; inputIndex: the other entity's id.
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool flag) override;
    void cleanup() override;

    int get_collisionFilter() const { return _collisionFilter; }
    int set_collisionFilter(int v) { return _collisionFilter = v; }
    int get_targetEntityId() const { return _targetEntityId; }
    int set_targetEntityId(int v);
    int get_targetClassId() const { return _targetClassId; }
    int set_targetClassId(int v);
    void syncState();

    void addCollisionTargetRecursive(core::EntityClass& target);
    void addListenersForChildren(core::EntityClass& own, core::EntityClass& target);
    void onCollide(const platform::physics::InteractionCallback& cb);

    bool collideWithEntity = false;
    int delay = 0;
    int ordinal = 0;
    bool valid = false;
    int targetId = 0;
    // The listeners this node has put into a space; each is removed from the space it is in.
    std::vector<std::shared_ptr<platform::physics::InteractionListener>> collisionListeners;

private:
    void addListener(const std::shared_ptr<platform::physics::CbType>& own,
                     const std::shared_ptr<platform::physics::CbType>& target);
    void removeListeners();

    int _targetClassId = 0;
    int _targetEntityId = 0;
    int _collisionFilter = ALL;
    // Per entity, the frame at which its contacts were last let through the delay.
    EntityTable<int> states;
    bool _releasing = false;
};

} // namespace logic::triggers
