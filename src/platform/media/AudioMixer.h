#pragma once
// The audio device and its pool of mixer channels, opened on first use. SDL_mixer reports a finished channel
// on its audio thread; that report only counts the finish and posts it to the loop, where the channel that
// was playing gets its "soundComplete". Plays and finishes of one mixer channel strictly alternate, so the
// n-th finish belongs to the n-th play: a stale SoundChannel can never stop a newer sound on the same
// mixer channel.

#include "platform/media/SoundTransform.h"

#include <SDL_mixer.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::media {

class SoundChannel;

class AudioMixer {
public:
    static constexpr int CHANNELS = 32;

    // The runtime context's mixer (the device closes when the context ends).
    static AudioMixer& instance();
    AudioMixer();
    ~AudioMixer();

    // True once the device is open; tries to open it on the first call.
    bool isOpen();

    // Loop thread. Starts `chunk` on a free channel with `loops` extra repeats; null when no channel is free
    // or the device is closed.
    std::shared_ptr<SoundChannel> play(const std::shared_ptr<Mix_Chunk>& chunk, int loops,
                                       const SoundTransform& transform);
    // True while the given play of a mixer channel has not finished.
    bool isPlaying(int channel, uint64_t playIndex) const;
    void halt(int channel, uint64_t playIndex);
    void apply(int channel, uint64_t playIndex, int volume, int left, int right);

    // Channels playing now (for tests).
    int activeChannels() const;

private:
    static void onChannelFinished(int channel);
    void finished(int channel, uint64_t finishIndex);

    struct Slot {
        uint64_t plays = 0;
        std::shared_ptr<SoundChannel> current;
    };

    bool _tried = false;
    bool _open = false;
    std::array<Slot, CHANNELS> _slots;
    static std::array<std::atomic<uint64_t>, CHANNELS> _finishes;
};

} // namespace platform::media
