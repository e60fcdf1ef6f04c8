#pragma once
// The font tables of the HUD and the orders the editor's pickers offer their items in. The picker widgets
// themselves are built on these by the property panels.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace util {

class UI {
public:
    static constexpr std::string_view ANY = "Any Object";
    static const std::array<std::string_view, 38> FONTS;
    static const std::array<std::string_view, 51> PIXEL_FONTS;

    // The font picker's items: FONTS then PIXEL_FONTS, the whole sequence reversed (89 items, "zombie" first).
    static std::vector<std::string> fontPickerItems();
    // True for a name of either table: only such a name may become part of a font path or URL.
    static bool isKnownFont(std::string_view name);
    // Shows or hides the mouse pointer where the platform has one.
    static void toggleCursor(bool show);
    // Case-insensitive ascending order of names for the entity picker (ASCII lower case; none = empty name).
    static bool entityNameLess(const std::string* a, const std::string* b);
};

} // namespace util
