#pragma once
// A change in an entity class's inheritance tree. Nothing sends or hears it; it belongs to the program's event
// family all the same.

#include "platform/events/Event.h"

#include <memory>

namespace core {
class EntityClass;
}

namespace events {

class InheritanceEvent : public platform::events::Event {
public:
    inline static const std::string UPDATE = "Update";

    explicit InheritanceEvent(std::shared_ptr<core::EntityClass> entityClass, bool bubbles = false,
                              bool cancelable = false);

    std::shared_ptr<platform::events::Event> clone() const override;
    std::string toString() const override;

    const std::shared_ptr<core::EntityClass> entityClass;
};

} // namespace events
