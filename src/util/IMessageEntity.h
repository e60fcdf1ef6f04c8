#pragma once
// What the message registry reads of an entity: its id, name and class, and the flag the registry keeps on it.

#include "util/IMessageClass.h"

#include <optional>
#include <string>

namespace util {

class IMessageEntity {
public:
    virtual ~IMessageEntity() = default;
    virtual int get_id() const = 0;
    // The placed object's instance name; none when it has no name.
    virtual std::optional<std::string> get_name() const = 0;
    virtual const IMessageClass* get_entityClass() const = 0;

    // Set and cleared by the message registry only.
    bool messagesRegistered = false;
};

} // namespace util
