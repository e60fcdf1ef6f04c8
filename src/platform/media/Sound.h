#pragma once
// A decoded sound, played on a new mixer channel per play (plays overlap). The format is found from the
// bytes, not the name: packaged sounds are named ".mp3.ogg" whatever they hold (OGG Vorbis, MP3, WAV ...).
// load() fetches by URL and decodes on the loop thread; "complete" or "ioError" follows in a later loop
// iteration, never inside load().

#include "platform/events/EventDispatcher.h"
#include "platform/media/SoundChannel.h"
#include "platform/media/SoundTransform.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLRequest.h"

#include <SDL_mixer.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform::media {

class Sound : public platform::events::EventDispatcher {
public:
    // An empty sound (nothing to play until load() completes).
    static std::shared_ptr<Sound> create() { return std::make_shared<Sound>(); }
    // Decodes bytes at once; null (logged) when they are no sound the mixer knows. `name` is the text form.
    static std::shared_ptr<Sound> fromBytes(const uint8_t* bytes, size_t size, const std::string& name);
    // A sound that starts loading from the request at once (refused requests as load()).
    static std::shared_ptr<Sound> fromRequest(const platform::net::URLRequest& request);

    Sound() = default;

    // False when the request is refused (as URLLoader::load refuses it; logged, nothing follows).
    bool load(const platform::net::URLRequest& request);

    // Plays from the start with `loops` extra repeats. Null when the sound has nothing loaded, no mixer
    // channel is free or there is no audio device. `startTime` (ms) skips into the sound.
    SoundChannelPtr play(double startTime = 0, int loops = 0, const SoundTransform& transform = SoundTransform());

    bool isLoaded() const { return static_cast<bool>(_chunk); }
    // Length in milliseconds (0 while nothing is loaded).
    double length() const;
    // "[Sound name]" with the asset id or the URL without its query.
    std::string toString() const;

private:
    bool decode(const uint8_t* bytes, size_t size);
    void onLoaded(platform::events::Event& event);
    void onFailed(platform::events::Event& event);

    std::shared_ptr<Mix_Chunk> _chunk;
    std::string _name;
    platform::net::URLLoaderPtr _loader;
};

using SoundPtr = std::shared_ptr<Sound>;

} // namespace platform::media
