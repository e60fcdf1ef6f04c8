#pragma once
// One playable sound file: the platform sound with its load state and the channels of its plays. Every play
// starts a new channel (plays overlap); stop ends them all. The sound library makes every QuarvelSound, caches
// it by location and fills it from the package; it sends "SoundLoaded" (events::AudioEvent) once its file is in.

#include "assets/SoundState.h"
#include "platform/events/EventDispatcher.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"
#include "platform/media/SoundTransform.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::events {
class IOErrorEvent;
}

namespace assets {

class QuarvelSound : public platform::events::EventDispatcher {
public:
    // Extra repeats of a looping play: a long run, not an endless one.
    static constexpr int LOOP_REPEATS = 999999;

    static std::shared_ptr<QuarvelSound> create() { return std::make_shared<QuarvelSound>(); }
    QuarvelSound();

    // Starts loading the file at `url`; "SoundLoaded" or the failure follows later. A request the platform
    // refuses at once leaves the sound Failed.
    void load(const std::string& url);
    // Plays the file once more on a new channel (999999 repeats when looping). Nothing plays while the sound is
    // loading, failed or was never filled (logged).
    void play(bool loop = false, const std::optional<platform::media::SoundTransform>& transform = std::nullopt);
    // Stops every channel and forgets them; only logs when the sound is not playing.
    void stop();
    // Sets the volume of the channels playing now; later plays take their own transform.
    void volume(double value);
    // The file is in: Loading becomes Ready (any other state stays), then "SoundLoaded". The library calls it
    // with no event when a packaged music load ends.
    void onLoad(platform::events::Event* event = nullptr);
    void onError(platform::events::IOErrorEvent& event);
    void removeListeners();

    // The loaded sound data; an empty sound until the library (or load) fills it.
    platform::media::SoundPtr sound;
    // None until a load starts.
    std::optional<SoundState> state;
    // One entry per play since the last stop, in play order; an entry may be null (no channel was free).
    std::vector<platform::media::SoundChannelPtr> channels;

private:
    void loadComplete(platform::events::Event& event);
};

using QuarvelSoundPtr = std::shared_ptr<QuarvelSound>;

} // namespace assets
