#pragma once
// The font tables of the HUD, the orders the editor's pickers offer their items in, and the pickers the node
// property panels build: drop-down combo boxes of the open game's entity classes, of the current level's
// entities of one class (following a class picker) and of the HUD fonts, with readers that turn a selection
// back into an id.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace components {
class ComboBox;
}
namespace platform::display {
class DisplayObjectContainer;
}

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

    // A picker of the library's foreground and UI classes at (0, 0) of `parent`, labelled `label` until a
    // choice; "Any Type" as the label also offers it first. Preselects `classId`, or else the class of the
    // current level's entity `entityId`.
    static std::shared_ptr<components::ComboBox>
    buildEntityClassPicker(platform::display::DisplayObjectContainer* parent, int entityId = -1, int classId = -1,
                           const std::string& label = "Select Type");
    // The id of the class named by the selection; 0 for none, "Any Type" or an unknown name.
    static int extractSelectedClassId(const components::ComboBox& picker);
    // The id of the first entity of the current level named exactly as the selection; 0 when none.
    static int extractSelectedEntityId(const components::ComboBox& picker);
    // A disabled picker of the selected class's entities beside the class picker, refilled (and enabled)
    // whenever the class picker's choice changes.
    static std::shared_ptr<components::ComboBox>
    buildEntityPicker(bool showAny, const std::shared_ptr<components::ComboBox>& classPicker, int selectedId = -1);
    static void populateEntityPicker(bool showAny, const components::ComboBox& classPicker,
                                     components::ComboBox& picker, int selectedId = -1);
    // The font picker over fontPickerItems, with `selected` chosen when given.
    static std::shared_ptr<components::ComboBox> buildFontPicker(platform::display::DisplayObjectContainer* parent,
                                                                 const std::string* selected);
};

} // namespace util
