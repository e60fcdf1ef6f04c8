#pragma once
// A builder notice with one value of any kind: the colour picked in the enhanced colour chooser ("color", an
// int), a finished sign-in ("login", no value). The types are constants of the classes that send it.

#include "platform/events/Event.h"

#include <any>

namespace events {

class BuilderEvent : public platform::events::Event {
public:
    BuilderEvent(std::string type, std::any data, bool bubbles = false, bool cancelable = false);

    std::shared_ptr<platform::events::Event> clone() const override;
    std::string toString() const override;

    // Empty stands for null.
    const std::any data;
};

} // namespace events
