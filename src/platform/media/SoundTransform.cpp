/*
 * Turns a fractional volume and pan into the whole-number levels the mixer takes, bringing
 * out-of-range input into range first.
 */
#include "platform/media/SoundTransform.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace platform::media {

int SoundTransform::mixerVolume() const
{
    if (!(volume > 0)) return 0; // also NaN
    double v = std::min(volume, 1.0);
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

void SoundTransform::panLevels(int& left, int& right) const
{
    double p = std::isfinite(pan) ? std::clamp(pan, -1.0, 1.0) : 0.0;
    // Only the side away from the pan is lowered: a pan of 0.5 gives left lround(127.5) = 128 and
    // right 255.
    left = p > 0 ? static_cast<int>(std::lround(255 * (1 - p))) : 255;
    right = p < 0 ? static_cast<int>(std::lround(255 * (1 + p))) : 255;
}

} // namespace platform::media
