#pragma once
// The state of a QuarvelSound; the order gives each value's index (0 to 4).

#include <string>

namespace assets {

enum class SoundState { Loading = 0, Ready = 1, Playing = 2, Stopped = 3, Failed = 4 };

inline std::string soundStateName(SoundState state)
{
    switch (state) {
    case SoundState::Loading:
        return "Loading";
    case SoundState::Ready:
        return "Ready";
    case SoundState::Playing:
        return "Playing";
    case SoundState::Stopped:
        return "Stopped";
    case SoundState::Failed:
        return "Failed";
    }
    return "Failed";
}

} // namespace assets
