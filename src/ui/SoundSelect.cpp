/*
 * Splits stored sound names at their slashes by text alone; nothing here checks that the folder or
 * the sound exists.
 */
#include "ui/SoundSelect.h"

#include "platform/runtime/Log.h"

namespace ui {

std::optional<std::string> SoundSelect::getUserPrefix(const std::string& name)
{
    size_t slash = name.find('/');
    if (slash == std::string::npos) return std::nullopt;
    std::string folder = name.substr(0, slash);
    if (!folder.empty() && folder.back() == 'u') return folder;
    QLOG("prefix found, but not a valid user:", folder);
    return std::nullopt;
}

std::optional<std::string> SoundSelect::stripUserPrefix(const std::string& name)
{
    size_t slash = name.find('/');
    if (slash == std::string::npos) return std::nullopt;
    size_t next = name.find('/', slash + 1);
    // For "12u/beep/x" the slashes are at 3 and 8, so 4 characters from index 4 give "beep".
    return name.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1);
}

} // namespace ui
