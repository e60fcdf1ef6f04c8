#pragma once
// Sounds for the sound tests: a short tone as WAV bytes (the mixer decodes by content, whatever the name) and a
// headless audio device.

#include "platform/media/AudioMixer.h"
#include "platform/media/Sound.h"
#include "platform/media/WavBytes.h"

#include <cstdlib>
#include <string>

namespace soundtest {

inline std::string toneBytes(int milliseconds = 200)
{
    auto bytes = mediatest::wavBytes(milliseconds);
    return std::string(bytes.begin(), bytes.end());
}

inline platform::media::SoundPtr tone(int milliseconds = 200)
{
    auto bytes = mediatest::wavBytes(milliseconds);
    return platform::media::Sound::fromBytes(bytes.data(), bytes.size(), "tone");
}

// Opens the dummy device unless the environment names another.
inline bool openAudio()
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    return platform::media::AudioMixer::instance().isOpen();
}

} // namespace soundtest
