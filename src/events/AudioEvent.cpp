/*
 * Builds the sound-loaded event with fixed type and flags, so clone passes on only the sound,
 * which original and copy then share.
 */
#include "events/AudioEvent.h"

namespace events {

AudioEvent::AudioEvent(std::shared_ptr<assets::QuarvelSound> fSound)
    : Event(SOUND_LOADED, false, false), fSound(std::move(fSound))
{
}

std::shared_ptr<platform::events::Event> AudioEvent::clone() const
{
    return std::make_shared<AudioEvent>(fSound);
}

std::string AudioEvent::toString() const
{
    return formatToString("AudioEvent", std::string("fSound=") + (fSound ? "set" : "null"));
}

} // namespace events
