#pragma once
// What the message registry reads of an entity class: its id, its parent class and its Mailbox nodes.

#include "util/IMailbox.h"

#include <vector>

namespace util {

class IMessageClass {
public:
    virtual ~IMessageClass() = default;
    virtual int get_id() const = 0;
    // The class this one inherits behaviour from, or null.
    virtual const IMessageClass* get_parent() const = 0;
    // The Mailbox nodes of the class's behaviour graph, in graph order.
    virtual std::vector<const IMailbox*> get_mailboxes() const = 0;
};

} // namespace util
