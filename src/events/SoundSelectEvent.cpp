#include "events/SoundSelectEvent.h"

namespace events {

SoundSelectEvent::SoundSelectEvent(std::string soundName, std::string soundURL)
    : Event(SOUND_SELECTED, false, false), soundURL(std::move(soundURL)), soundName(std::move(soundName))
{
}

std::shared_ptr<platform::events::Event> SoundSelectEvent::clone() const
{
    return std::make_shared<SoundSelectEvent>(soundName, soundURL);
}

std::string SoundSelectEvent::toString() const
{
    // The address is left out: log lines never carry a URL query.
    return formatToString("SoundSelectEvent", "soundName=\"" + soundName + "\"");
}

} // namespace events
