#pragma once
// Sent by a sound asset on itself once its sound file has loaded; `fSound` is that sound. Never bubbles, never
// cancelable.

#include "platform/events/Event.h"

#include <memory>

namespace assets {
class QuarvelSound;
}

namespace events {

class AudioEvent : public platform::events::Event {
public:
    inline static const std::string SOUND_LOADED = "SoundLoaded";

    explicit AudioEvent(std::shared_ptr<assets::QuarvelSound> fSound);

    std::shared_ptr<platform::events::Event> clone() const override;
    std::string toString() const override;

    const std::shared_ptr<assets::QuarvelSound> fSound;
};

} // namespace events
