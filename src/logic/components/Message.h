#pragma once
// Puts a named value into the mailboxes of target entities: the sender itself, its attachments, the entity it
// last collided with, one entity by id, or every entity of a class listed for the name in the level's message
// registry. Delivery waits for each target's mailbox pass; the node has no output.

#include "logic/Node.h"

#include <string>

namespace logic::components {

class Message : public Node {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    // Logs the settings in one line.
    void dumpState() const;

    const std::string& get_msg() const { return _msg; }
    void set_msg(const std::optional<std::string>& value);

    int targetEntityId = 0;
    int targetClassId = 0;
    bool sendToLastContacted = false;
    bool sendToEntity = false;
    bool sendToSelf = false;
    bool sendToAttached = false;

private:
    std::string _msg = "Hello";
};

} // namespace logic::components
