/*
 * Starts sounds on a fixed set of mixer channels and tells each sound's object when it ends.
 * play() takes a free slot, numbers the play and keeps the SoundChannel there; the finish callback
 * numbers the finish and posts it, and finished() matches the two on the loop. The finish counts
 * are atomic because the audio thread writes them, while the slots are left to the loop side.
 * isPlaying() guards halt() and apply(), so a request with an old play number does nothing.
 */
#include "platform/media/AudioMixer.h"

#include "platform/app/LoopQueue.h"
#include "platform/media/SoundChannel.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RuntimeContext.h"

#include <SDL.h>

namespace platform::media {

std::array<std::atomic<uint64_t>, AudioMixer::CHANNELS> AudioMixer::_finishes{};

AudioMixer& AudioMixer::instance()
{
    return runtime::RuntimeContext::current().get<AudioMixer>();
}

AudioMixer::AudioMixer()
{
    // A new mixer counts its channels' plays from zero; so do the finishes (no callback is registered now).
    for (auto& count : _finishes) count.store(0);
}

AudioMixer::~AudioMixer()
{
    if (!_open) return;
    // The callback is removed before the halt, so the channels stopped here post no finishes.
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    for (auto& slot : _slots) slot.current.reset();
}

bool AudioMixer::isOpen()
{
    // One attempt is made per mixer: after a failure, later calls return false without trying the
    // device again.
    if (_tried) return _open;
    _tried = true;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        QLOG("ERROR: no audio: ", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        QLOG("ERROR: cannot open the audio device: ", Mix_GetError());
        return false;
    }
    Mix_AllocateChannels(CHANNELS);
    Mix_ChannelFinished(&AudioMixer::onChannelFinished);
    _open = true;
    return true;
}

// Audio thread (or inside Mix_HaltChannel): count and hand over, nothing else.
void AudioMixer::onChannelFinished(int channel)
{
    if (channel < 0 || channel >= CHANNELS) return;
    // The number is captured in the task because the count may have moved on by the time the loop
    // runs it.
    uint64_t index = ++_finishes[channel];
    platform::app::LoopQueue::post([channel, index] {
        // The mixer is looked up when the task runs, as it may be gone by then.
        if (auto* mixer = runtime::RuntimeContext::findLive<AudioMixer>()) mixer->finished(channel, index);
    });
}

void AudioMixer::finished(int channel, uint64_t finishIndex)
{
    auto& slot = _slots[channel];
    // halt() may have emptied the slot, and a newer play may already fill it: finish 3 arriving
    // while play 4 is current must not end play 4.
    if (!slot.current || slot.current->_playIndex != finishIndex) return;
    // The slot is emptied before complete() runs listeners, so one of them can start a new sound
    // on this channel; the local pointer keeps the object alive meanwhile.
    auto done = std::move(slot.current);
    done->complete();
}

std::shared_ptr<SoundChannel> AudioMixer::play(const std::shared_ptr<Mix_Chunk>& chunk, int loops,
                                               const SoundTransform& transform)
{
    int left = 255, right = 255;
    transform.panLevels(left, right);
    if (!chunk || !isOpen()) return nullptr;
    // A channel is free only once its last finish has been handed to the loop and its object released.
    int channel = -1;
    for (int c = 0; c < CHANNELS; ++c) {
        // Equal counts mean that no earlier play still owes a finish. Taking the channel sooner
        // would break the pairing of play and finish numbers.
        if (!_slots[c].current && _finishes[c].load() == _slots[c].plays && !Mix_Playing(c)) {
            channel = c;
            break;
        }
    }
    if (channel < 0) return nullptr;
    // Volume and panning are set before the start so that the first samples already have them.
    Mix_Volume(channel, transform.mixerVolume());
    Mix_SetPanning(channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
    if (Mix_PlayChannel(channel, chunk.get(), loops) < 0) {
        QLOG("ERROR: cannot play a sound: ", Mix_GetError());
        return nullptr;
    }
    auto& slot = _slots[channel];
    // The play is counted only after a successful start: a failed one brings no finish, and
    // counting it would leave the channel's counts unequal for good.
    uint64_t index = ++slot.plays;
    slot.current = std::make_shared<SoundChannel>(channel, index, chunk, transform);
    return slot.current;
}

bool AudioMixer::isPlaying(int channel, uint64_t playIndex) const
{
    if (channel < 0 || channel >= CHANNELS) return false;
    // The first test asks whether this is the channel's latest play, the second whether its finish
    // is still due. Play 3 is running with plays 3 and finishes 2, and over once finishes reaches
    // 3.
    return _slots[channel].plays == playIndex && _finishes[channel].load() < playIndex;
}

void AudioMixer::halt(int channel, uint64_t playIndex)
{
    if (!isPlaying(channel, playIndex)) return;
    // The halt reports the finish like a natural end; the channel object is released here already so that it
    // sends no "soundComplete".
    _slots[channel].current.reset();
    Mix_HaltChannel(channel);
}

void AudioMixer::apply(int channel, uint64_t playIndex, int volume, int left, int right)
{
    if (!isPlaying(channel, playIndex)) return;
    Mix_Volume(channel, volume);
    Mix_SetPanning(channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
}

int AudioMixer::activeChannels() const
{
    int n = 0;
    // A slot counts until its finish has been handled on the loop, so a sound that has just ended
    // may still be included.
    for (const auto& slot : _slots)
        if (slot.current) ++n;
    return n;
}

} // namespace platform::media
