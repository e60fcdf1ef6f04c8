/*
 * Finds the system fonts the program has not registered itself by comparing two font enumerations,
 * and defines the shared grid-size setting.
 */
#include "util/Settings.h"

#include "platform/runtime/Log.h"

#include <unordered_set>

namespace util {

int Settings::drawGridSize = -1;

std::vector<std::shared_ptr<platform::text::Font>> Settings::get_availableFonts()
{
    using platform::text::Font;
    auto all = Font::enumerateFonts(true);
    auto registered = Font::enumerateFonts(false);
    std::unordered_set<std::string> names;
    for (const auto& font : registered) names.insert(font->fontName());
    std::vector<std::shared_ptr<Font>> result;
    for (const auto& font : all) {
        // Compared by exact name, so a system font sharing a registered name is left out.
        if (names.count(font->fontName())) continue;
        QLOG("add font:", font->fontName());
        result.push_back(font);
    }
    return result;
}

} // namespace util
