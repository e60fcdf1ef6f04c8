#pragma once
// Fires "down" when its key goes down and "up" when it comes up again, for every entity of its class. Key events
// reach it through the keyboard dispatcher (ui::KeyHandler), which keeps per key code a list of Keyboard nodes
// and tells them the key state; the node does its work when its entities are next polled, and is polled only
// while a key event waits.

#include "logic/Node.h"
#include "logic/triggers/EntityTable.h"
#include "logic/triggers/IKeyboard.h"

namespace logic::triggers {

class Keyboard : public Node, public IKeyboard {
public:
    inline static const std::string TYPE = "logic.triggers.Keyboard";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;

    int get_keyCode() const override { return _keyCode; }
    // Moves the node's registration from the old key code to the new one.
    int set_keyCode(int code);
    bool set_keyDown(bool down) override;
    const core::IEntityClass* get_entityClass() const override;
    std::string toString() const override { return Node::toString(); }

    bool get_active() const override { return Node::get_active() || remoteActive; }
    void trigger(const EntityPtr& entity, double time) override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;
    void cleanup() override;

    bool repeats = false;
    // Polls skipped between two "down"s of a held key.
    int delay = 0;
    // The delay's poll counter, one for the node (shared by the class's entities).
    int ticks = 0;
    bool get_keyDown() const { return _keyDown; }
    // Whether "down" was sent to the entity since its last "up".
    bool isHeldFor(const EntityPtr& entity) const { return states.contains(entity); }

private:
    std::shared_ptr<IKeyboard> selfHandle();

    EntityTable<bool> states;
    int _keyCode = 0;
    bool _keyDown = false;
};

} // namespace logic::triggers
