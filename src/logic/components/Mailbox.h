#pragma once
// Receives the messages of one name: once per frame, in its entity's mailbox pass (also while the game is
// paused), it takes a waiting message of its name and fires "out" with its value. The message registry lists
// an entity under the names of its class's Mailbox nodes.

#include "logic/Node.h"
#include "util/IMailbox.h"

#include <string>

namespace logic::components {

class Mailbox : public Node, public util::IMailbox {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    // The mailbox pass for one entity.
    void trigger(const EntityPtr& entity, double time) override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;

    std::string get_msg() const override { return _msg; }
    void set_msg(const std::optional<std::string>& value);

private:
    std::string _msg = "Hello";
};

} // namespace logic::components
