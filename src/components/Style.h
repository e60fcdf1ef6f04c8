#pragma once
// The one theme table: colours, corner sizes, the kit font and size, the shared rounded backgrounds and the
// bitmap font of labels. Widgets read the statics when they build or draw; setStyle switches the table to a
// named theme by overwriting statics (no notification: built widgets keep what they read).

#include <cstdint>
#include <memory>
#include <string>

namespace platform::display {
class BitmapData;
}

namespace components {

class NineSlice;

class Style {
public:
    // clang-format off
    static inline uint32_t TEXT_BACKGROUND = 0xFFFFFF;
    static inline uint32_t BACKGROUND = 0xCCCCCC;
    static inline uint32_t BUTTON_BACKGROUND = 0xCCCCCC;
    static inline uint32_t BUTTON_FOREGROUND = 0xABB4C8;
    static inline uint32_t KNOB_EDGE = 0xCCCCCC;
    static inline uint32_t BUTTON_FACE = 0xFFFFFF;
    static inline uint32_t RADIO_BUTTON_FACE = 0xFFFFFF;
    static inline uint32_t BUTTON_DOWN = 0xEEEEEE;
    static inline uint32_t INPUT_TEXT = 0x333333;
    static inline uint32_t LABEL_TEXT = 0x666666;
    static inline uint32_t TEXT_HIGHLIGHT = 0x666666;
    static inline uint32_t TITLE_TEXT = 0xFFFFFF;
    static inline uint32_t DROPSHADOW = 0x000000;
    static inline uint32_t PANEL = 0xF3F3F3;
    static inline uint32_t PROGRESS_BAR = 0xFFFFFF;
    static inline uint32_t LIST_DEFAULT = 0xFFFFFF;
    static inline uint32_t LIST_ALTERNATE = 0xF3F3F3;
    static inline uint32_t LIST_SELECTED = 0xCCCCCC;
    static inline uint32_t LIST_ROLLOVER = 0xDDDDDD;
    static inline uint32_t BUTTON_OVER1 = 0x95D474;
    static inline uint32_t BUTTON_OVER2 = 0x3CA1F8;
    static inline uint32_t DARKEST = 0x000000;
    static inline uint32_t SELECT_AREA = 0; // none until a theme sets it
    static inline int WINDOW_RADIUS = 10;   // pixels
    static inline int BUTTON_RADIUS = 10;   // pixels
    static inline uint32_t LINK_TERMINAL = 0xABABAB;
    static inline uint32_t LINK_THROUGH = 0x999999;
    static inline uint32_t LINK_ACTIVE = 0xECEFF4;
    static inline uint32_t LINK_VALID = 0x00FF00;
    static inline uint32_t LINK_DELETE = 0xFF0000;
    static inline uint32_t LINK_INNER = 0x999999;
    static inline uint32_t LINK_TEXT = 0x47AFF8;
    static inline uint32_t LINK_PENDING = 0xABABAB;
    static inline uint32_t PORT_THROUGH = 0xBDD4DE;
    static inline uint32_t PORT_TERMINAL = 0x083868;
    static inline uint32_t PORT_BORDER = 0x446D85;
    static inline int PORT_OUTLINE = 5; // pixels
    static inline int PORT_SIZE = 6;    // pixels
    static inline uint32_t PORT_LABEL = 0x88C0D0;
    static inline uint32_t NODE_BODY = 0x333A41;
    static inline uint32_t NODE_LABEL = 0xE8A500;
    static inline uint32_t WORKBENCH = 0x69D2E7;
    static inline bool embedFonts = true;
    static inline int fontSize = 8;
    static inline const std::string DARK = "dark";
    static inline const std::string BLACK = "black";
    static inline const std::string LIGHT = "light";
    static inline std::string fontNameTitle = "sans";
    static inline double fontSizeTitle = 8.0;
    static inline uint32_t HIGHLIGHT1 = 0x47AFF8;
    static inline uint32_t BUTTON_HL = 0x4892C6;
    static inline uint32_t SDARK = 0x202123;
    static inline uint32_t SMED = 0x313236;
    static inline uint32_t SLIGHT = 0x363D44;
    static inline int PICKER_WIDE = 145;
    static inline int PICKER_TALL = 30;
    static inline int INPUT_H = 32;
    static inline int INPUT_W = 120;
    static inline int STEPPER_W = 100;
    static inline std::shared_ptr<NineSlice> darkSlices;
    static inline std::shared_ptr<NineSlice> medSlices;
    static inline std::shared_ptr<NineSlice> lightSlices;
    static inline std::shared_ptr<NineSlice> buttonSlices;
    static inline std::string BITMAP_FONT = "din_ui";
    static inline double BITMAP_FONT_SIZE = 0.5;
    static inline uint32_t BG_TEXTURE_LIGHT = 0x4E566A;
    static inline uint32_t BG_TEXTURE_DARK = 0x4A5264;
    static inline uint32_t BG_GRID = 0x6B7B96;
    // clang-format on

    // Applies a named theme: "black", "dark", "quarvel", "nord-dark", "nord-light", "soba" (exact case);
    // any other name applies the light assignments.
    static void setStyle(const std::string& name);

    // The kit's text font; the first read registers the embedded face. Every read logs "Using fontName:".
    static std::string get_fontName();
    static std::string set_fontName(const std::string& name);

    // The editor's background tile: a two-by-two checker of BG_TEXTURE_LIGHT and BG_TEXTURE_DARK crossed by
    // BG_GRID centre lines, (grid cell size x screen density) pixels square, built on the first read that has a
    // size and then kept. While that size is 0 or less there is no texture (null) and nothing is cached.
    static std::shared_ptr<platform::display::BitmapData> get_background();

    // Restores every static to its initial value (for tests; the program never calls it).
    static void resetToInitial();

private:
    static void buildSlices();
    static inline std::string _fontName;
    static inline bool _hasFontName = false;
    static inline std::shared_ptr<platform::display::BitmapData> _backgroundTex;
};

} // namespace components
