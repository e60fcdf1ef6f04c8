#pragma once
// One play of a sound on a mixer channel. "soundComplete" goes out on the loop thread when the sound ends by
// itself (after its repeats), never after stop(). The mixer keeps the channel alive while it plays, so an
// owner may drop it; stop() on a channel that already ended does nothing.

#include "platform/events/EventDispatcher.h"
#include "platform/media/SoundTransform.h"

#include <SDL_mixer.h>

#include <cstdint>
#include <memory>

namespace platform::media {

class SoundChannel : public platform::events::EventDispatcher {
public:
    inline static const std::string SOUND_COMPLETE = "soundComplete";

    SoundChannel(int mixerChannel, uint64_t playIndex, std::shared_ptr<Mix_Chunk> chunk, SoundTransform transform);

    void stop();
    bool isPlaying() const;

    SoundTransform soundTransform() const { return _transform; }
    void setSoundTransform(const SoundTransform& transform);

    int mixerChannel() const { return _mixerChannel; }

private:
    friend class AudioMixer;
    void complete();

    int _mixerChannel;
    uint64_t _playIndex;
    std::shared_ptr<Mix_Chunk> _chunk;
    SoundTransform _transform;
    bool _ended = false;
};

using SoundChannelPtr = std::shared_ptr<SoundChannel>;

} // namespace platform::media
