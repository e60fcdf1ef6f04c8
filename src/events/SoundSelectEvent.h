#pragma once
// Sent by the sound chooser when a sound is previewed or the choice is saved. The constructor takes the name
// first and the address second; the fields are declared address first. Never bubbles, never cancelable.

#include "platform/events/Event.h"

namespace events {

class SoundSelectEvent : public platform::events::Event {
public:
    inline static const std::string SOUND_SELECTED = "SoundSelected";

    SoundSelectEvent(std::string soundName, std::string soundURL);

    std::shared_ptr<platform::events::Event> clone() const override;
    std::string toString() const override;

    const std::string soundURL;
    const std::string soundName;
};

} // namespace events
