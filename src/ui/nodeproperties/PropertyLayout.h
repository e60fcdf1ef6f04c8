#pragma once
// The frame of every node property panel: a panel without a background of its own holding one column of rows,
// whose last row is always the "What's this?" button that opens the node type's page of the behaviour
// handbook. A node hands out a new panel from getPropertyUI; the property pop-up shows it, sizes it to its
// column, commits it and cleans it up.
//
// Two phases: a subclass stores its node in its constructor, the frame's steps (populate among them) run in
// init, called by construct; the subclass sets helpLink and other frame fields after that.

#include "components/Panel.h"
#include "components/VBox.h"
#include "platform/display/BitmapData.h"
#include "platform/events/Event.h"
#include "ui/IconButton.h"

#include <memory>
#include <string>

namespace assets {
class AssetLoader;
}

namespace ui::nodeproperties {

class PropertyLayout : public components::Panel {
public:
    // Dispatched on the panel to ask its pop-up to close.
    static inline const std::string CLOSE = "close";
    static inline const std::string DEFAULT_HELP_LINK = "game-flow-pause-game";
    static inline const std::string HELP_ICON = "/assets/icons/behaviors/help.png";
    static inline const std::string HELP_PATH = "/behavior_handbook/#";
    static inline const std::string HELP_WINDOW = "_handbook";
    static constexpr int SPACING = 10;
    static constexpr int HELP_WIDTH = 116;
    static constexpr int HELP_HEIGHT = 32;
    static constexpr int HELP_ICON_X = 12;
    static constexpr int HELP_ICON_SIZE = 16;

    // The bare panel: no rows of its own, only the help button with the default anchor.
    static std::shared_ptr<PropertyLayout> create(platform::display::DisplayObjectContainer* parent = nullptr);

    PropertyLayout();
    ~PropertyLayout() override;

    // The frame's construction after the panel's own fields: the column into the content, populate, the help
    // icon, its load and the help button below every row.
    void init() override;

    // Adds the subclass's rows to vBox and reads the node's values into them; runs once, from init.
    virtual void populate() { }
    // Writes back what the controls do not write at once.
    virtual void commit() { }
    // Takes down what the panel installed outside itself.
    virtual void cleanup() { }

    // The help button's click: opens the handbook page of helpLink in its own browser window.
    void help(platform::events::Event& event);
    // The icon image arrived: its top-left 16 x 16 pixels into helpIcon, which the button shows.
    void writeHelpBitmap(platform::events::Event& event);

    components::VBoxPtr vBox;
    IconButtonPtr helpButton;
    // The pop-up centres the panel in its area.
    bool autoCenter = true;
    platform::display::BitmapDataPtr helpIcon;
    std::shared_ptr<assets::AssetLoader> loader;
    std::string helpLink = DEFAULT_HELP_LINK;
};

using PropertyLayoutPtr = std::shared_ptr<PropertyLayout>;

} // namespace ui::nodeproperties
