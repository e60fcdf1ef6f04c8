#pragma once
// Volume and pan of a playing sound. The mixer cannot amplify: a volume above 1 plays at full volume (1), and
// below 0 is silent. Pan runs from -1 (left) through 0 (centre) to 1 (right).

namespace platform::media {

struct SoundTransform {
    SoundTransform(double volume = 1.0, double pan = 0.0) : volume(volume), pan(pan) { }

    double volume;
    double pan;

    // The mixer's volume, 0..128, after clamping.
    int mixerVolume() const;
    // The mixer's left and right levels, 0..255 each; (255, 255) when centred.
    void panLevels(int& left, int& right) const;
};

} // namespace platform::media
