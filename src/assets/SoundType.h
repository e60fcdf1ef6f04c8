#pragma once
// Where a sound file lives; SoundLibrary::pathTo turns a key and its type into a full location. The order gives
// each value's index (0 to 4), which stored node settings carry.

#include <string>

namespace assets {

enum class SoundType { Unknown = 0, URL = 1, S3 = 2, Legacy = 3, Upload = 4 };

// "Unknown", "URL", "S3", "Legacy" or "Upload".
inline std::string soundTypeName(SoundType type)
{
    switch (type) {
    case SoundType::URL:
        return "URL";
    case SoundType::S3:
        return "S3";
    case SoundType::Legacy:
        return "Legacy";
    case SoundType::Upload:
        return "Upload";
    case SoundType::Unknown:
        break;
    }
    return "Unknown";
}

} // namespace assets
