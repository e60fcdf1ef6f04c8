/*
 * Stands for one play of a sound and passes its mixer channel and play number with each request,
 * so the mixer can tell it from later plays there. stop() and complete() both set _ended, and
 * whichever comes first wins: "soundComplete" is sent at most once and never after stop().
 */
#include "platform/media/SoundChannel.h"

#include "platform/media/AudioMixer.h"

namespace platform::media {

SoundChannel::SoundChannel(int mixerChannel, uint64_t playIndex, std::shared_ptr<Mix_Chunk> chunk,
                           SoundTransform transform)
    : _mixerChannel(mixerChannel), _playIndex(playIndex), _chunk(std::move(chunk)), _transform(transform)
{
}

void SoundChannel::stop()
{
    if (_ended) return;
    // The flag is set before the call because halt() drops the mixer's reference, perhaps the last
    // one; no member may be touched afterwards.
    _ended = true;
    AudioMixer::instance().halt(_mixerChannel, _playIndex);
}

bool SoundChannel::isPlaying() const
{
    return !_ended && AudioMixer::instance().isPlaying(_mixerChannel, _playIndex);
}

void SoundChannel::setSoundTransform(const SoundTransform& transform)
{
    // The transform is stored even after the end, but is sent to the mixer only before it.
    _transform = transform;
    if (_ended) return;
    int left = 255, right = 255;
    transform.panLevels(left, right);
    AudioMixer::instance().apply(_mixerChannel, _playIndex, transform.mixerVolume(), left, right);
}

void SoundChannel::complete()
{
    if (_ended) return;
    _ended = true;
    platform::events::Event event(SOUND_COMPLETE);
    dispatchEvent(event);
}

} // namespace platform::media
