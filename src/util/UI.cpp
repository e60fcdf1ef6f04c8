#include "util/UI.h"

#include "platform/display/Mouse.h"

#include <algorithm>

namespace util {

// clang-format off
const std::array<std::string_view, 38> UI::FONTS = {
    "acidic", "anagram", "arkhip", "baloo", "benjamin", "bigfish", "bison", "cookies", "DDIN", "digital7",
    "fancypants", "felt", "flavors", "gothic", "graffiti", "hammerhead", "heavydata", "helvchildren", "hydrophilia",
    "ink", "komika", "kontanter", "lavender", "littlecutie", "magenta", "makhina", "maxwell", "moby", "montserrat",
    "oduda", "polaris", "prime", "titan", "sensei", "showguide", "squid", "typewriter2", "woodennickel"};

const std::array<std::string_view, 51> UI::PIXEL_FONTS = {
    "04b09", "04b19", "04b30", "alkhemikal", "attacker", "awesome", "bangalore", "bitbox1", "bitbox2", "comicoro",
    "commonpixel", "compass", "cruelty", "edition12", "efforts", "equipment", "expression", "fraktur", "futile",
    "grapesoda", "hachicro", "helvetipxl", "homicide", "humankind", "hungry", "improbable", "kiwisoda", "marksman",
    "matchup", "memory", "mines", "mordred", "nightmare", "oldpixel", "owrekynge", "pentagram", "pixelate", "poiiz",
    "rivalry", "scriptorium", "seraphim", "serpent", "shattered", "softball", "spacedust", "targets", "venice",
    "wasted", "zapper", "zelda", "zombie"};
// clang-format on

std::vector<std::string> UI::fontPickerItems()
{
    std::vector<std::string> items;
    items.reserve(FONTS.size() + PIXEL_FONTS.size());
    for (auto f : FONTS) items.emplace_back(f);
    for (auto f : PIXEL_FONTS) items.emplace_back(f);
    std::reverse(items.begin(), items.end());
    return items;
}

bool UI::isKnownFont(std::string_view name)
{
    return std::find(FONTS.begin(), FONTS.end(), name) != FONTS.end() ||
           std::find(PIXEL_FONTS.begin(), PIXEL_FONTS.end(), name) != PIXEL_FONTS.end();
}

void UI::toggleCursor(bool show)
{
    using platform::display::Mouse;
    if (!Mouse::supportsCursor()) return;
    if (show)
        Mouse::show();
    else
        Mouse::hide();
}

bool UI::entityNameLess(const std::string* a, const std::string* b)
{
    static const std::string EMPTY;
    const std::string& x = a ? *a : EMPTY;
    const std::string& y = b ? *b : EMPTY;
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [&](char p, char q) {
        return lower(static_cast<unsigned char>(p)) < lower(static_cast<unsigned char>(q));
    });
}

} // namespace util
