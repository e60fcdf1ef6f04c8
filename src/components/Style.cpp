/*
 * Fills the shared theme table that widgets read, either by theme name or back to its starting
 * values, and builds the costlier things that hang on it: the sliced backgrounds, the text font
 * and the editor's background tile. A theme is a run of plain assignments to statics, so its
 * result also rests on the statics it leaves alone and on the order of calls. Themes that renew
 * the sliced backgrounds end in buildSlices, which reads the colours just assigned. Font and tile
 * are made on first need and then kept.
 */
#include "components/Style.h"

#include "app/Builder.h"
#include "app/Grid.h"
#include "components/NineSlice.h"
#include "components/RondaSevenFont.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/runtime/RuntimeContext.h"

namespace components {

// A branch writes just the statics it lists; the others keep whatever the table held. Going from
// "nord-dark" to "dark", for example, sets PANEL to 0x666666 but leaves WINDOW_RADIUS at 0,
// LINK_TEXT at 0x434C5E and the sliced backgrounds as built. Keep this in mind when adding a
// static to one theme: it stays in force under later themes that don't assign it.
void Style::setStyle(const std::string& name)
{
    if (name == "black") {
        TEXT_BACKGROUND = 0x555555;
        BACKGROUND = 0x444444;
        BUTTON_FACE = 0x333333;
        BUTTON_DOWN = 0x555555;
        INPUT_TEXT = 0xFFFFFF;
        LABEL_TEXT = 0xFFFFFF;
        PANEL = 0x000000;
        PROGRESS_BAR = 0x666666;
        LIST_DEFAULT = 0x444444;
        LIST_ALTERNATE = 0x393939;
        LIST_SELECTED = 0x666666;
        LIST_ROLLOVER = 0x777777;
    } else if (name == "dark") {
        TEXT_BACKGROUND = 0x555555;
        BACKGROUND = 0x444444;
        BUTTON_FACE = 0x666666;
        BUTTON_DOWN = 0x222222;
        INPUT_TEXT = 0xBBBBBB;
        LABEL_TEXT = 0xCCCCCC;
        PANEL = 0x666666;
        PROGRESS_BAR = 0x666666;
        LIST_DEFAULT = 0x444444;
        LIST_ALTERNATE = 0x393939;
        LIST_SELECTED = 0x666666;
        LIST_ROLLOVER = 0x777777;
    } else if (name == "quarvel") {
        // Copies the palette statics as they stand: the result depends on the theme applied before.
        TEXT_BACKGROUND = 0x555555;
        // SDARK is 0x202123 on a fresh table but 0x2E3440 after "nord-dark", which rewrites the
        // palette.
        BACKGROUND = SDARK;
        BUTTON_BACKGROUND = 0x373B44;
        KNOB_EDGE = HIGHLIGHT1;
        BUTTON_FACE = SMED;
        RADIO_BUTTON_FACE = HIGHLIGHT1;
        BUTTON_DOWN = 0x222222;
        INPUT_TEXT = 0xBBBBBB;
        LABEL_TEXT = 0xCCCCCC;
        TEXT_HIGHLIGHT = 0x373B44;
        PANEL = SLIGHT;
        PROGRESS_BAR = HIGHLIGHT1;
        LIST_DEFAULT = 0x444444;
        LIST_ALTERNATE = 0x393939;
        LIST_SELECTED = 0x666666;
        LIST_ROLLOVER = 0x777777;
        DARKEST = SDARK;
        SELECT_AREA = HIGHLIGHT1;
        WINDOW_RADIUS = 0;
        BUTTON_RADIUS = 0;
        // Has to come after the assignments, because the slices take BACKGROUND and
        // BUTTON_BACKGROUND as set above; BUTTON_FOREGROUND and BUTTON_HL are used as an earlier
        // theme left them.
        buildSlices();
    } else if (name == "nord-dark") {
        // The palette statics are written as well, so a later "quarvel" picks up these colours
        // through SDARK, SMED, SLIGHT and HIGHLIGHT1.
        HIGHLIGHT1 = 0x74B9FF;
        BUTTON_HL = 0x74B9FF;
        SDARK = 0x2E3440;
        SMED = 0x434C5E;
        SLIGHT = 0x4C566A;
        LINK_TERMINAL = 0xA9B5CC;
        LINK_THROUGH = 0xE5E9F0;
        LINK_ACTIVE = 0xFFEAA7;
        LINK_VALID = 0x00B894;
        LINK_DELETE = 0xE17055;
        LINK_TEXT = 0x434C5E;
        LINK_PENDING = 0x74B9FF;
        PORT_THROUGH = 0xE5E9F0;
        PORT_TERMINAL = 0xA9B5CC;
        PORT_BORDER = 0xD8DEE9;
        PORT_OUTLINE = 2;
        NODE_BODY = 0x3B4252;
        NODE_LABEL = 0xFDCB6E;
        WORKBENCH = 0x5E81AC;
        TEXT_BACKGROUND = 0x555555;
        BACKGROUND = 0x2E3440;
        BUTTON_BACKGROUND = 0x434C5E;
        BUTTON_FOREGROUND = 0x88C0D0;
        KNOB_EDGE = 0x74B9FF;
        BUTTON_FACE = 0x434C5E;
        RADIO_BUTTON_FACE = 0x74B9FF;
        BUTTON_DOWN = 0x222222;
        INPUT_TEXT = 0xECEFF4;
        LABEL_TEXT = 0xE5E9F0;
        TEXT_HIGHLIGHT = 0x434C5E;
        PANEL = 0x4C566A;
        PROGRESS_BAR = 0x74B9FF;
        LIST_DEFAULT = 0x3B4252;
        LIST_SELECTED = 0x434C5E;
        LIST_ROLLOVER = 0x4C566A;
        DARKEST = 0x2E3440;
        SELECT_AREA = 0x74B9FF;
        WINDOW_RADIUS = 0;
        BUTTON_RADIUS = 0;
        buildSlices();
    } else if (name == "nord-light") {
        // Link, port, node and workbench colours are not assigned in this branch: after
        // "nord-dark" they stay as that theme set them.
        HIGHLIGHT1 = 0x5E81AC;
        BUTTON_HL = 0x8FBCBB;
        SDARK = 0xECEFF4;
        SMED = 0xD8DEE9;
        SLIGHT = 0xE5E9F0;
        TEXT_BACKGROUND = 0x555555;
        BACKGROUND = 0xECEFF4;
        BUTTON_BACKGROUND = 0xD8DEE9;
        KNOB_EDGE = 0x5E81AC;
        BUTTON_FACE = 0xD8DEE9;
        RADIO_BUTTON_FACE = 0x5E81AC;
        BUTTON_DOWN = 0x222222;
        INPUT_TEXT = 0x3B4252;
        LABEL_TEXT = 0x434C5E;
        TEXT_HIGHLIGHT = 0xD8DEE9;
        PANEL = 0xE5E9F0;
        PROGRESS_BAR = 0x5E81AC;
        LIST_DEFAULT = 0x444444;
        LIST_ALTERNATE = 0x393939;
        LIST_SELECTED = 0x666666;
        LIST_ROLLOVER = 0x777777;
        DARKEST = 0xECEFF4;
        SELECT_AREA = 0x5E81AC;
        WINDOW_RADIUS = 0;
        BUTTON_RADIUS = 0;
        buildSlices();
    } else if (name == "soba") {
        // Uses literal colours and leaves the palette statics alone, so a "quarvel" applied next
        // still copies the palette from before this theme.
        TEXT_BACKGROUND = 0x555555;
        BACKGROUND = 0x202123;
        BUTTON_BACKGROUND = 0x202123;
        KNOB_EDGE = 0x47AFF8;
        BUTTON_FACE = 0x313236;
        RADIO_BUTTON_FACE = 0x47AFF8;
        BUTTON_DOWN = 0x222222;
        INPUT_TEXT = 0xBBBBBB;
        LABEL_TEXT = 0xCCCCCC;
        TEXT_HIGHLIGHT = 0x47AFF8;
        PANEL = 0x363D44;
        PROGRESS_BAR = 0x47AFF8;
        LIST_DEFAULT = 0x444444;
        LIST_ALTERNATE = 0x393939;
        LIST_SELECTED = 0x666666;
        LIST_ROLLOVER = 0x777777;
        SELECT_AREA = 0x47AFF8;
        WINDOW_RADIUS = 0;
        BUTTON_RADIUS = 0;
    } else {
        // These equal the initial values of the same statics, so on a fresh table this branch
        // changes nothing.
        TEXT_BACKGROUND = 0xFFFFFF;
        BACKGROUND = 0xCCCCCC;
        BUTTON_FACE = 0xFFFFFF;
        BUTTON_DOWN = 0xEEEEEE;
        INPUT_TEXT = 0x333333;
        LABEL_TEXT = 0x666666;
        PANEL = 0xF3F3F3;
        PROGRESS_BAR = 0xFFFFFF;
        LIST_DEFAULT = 0xFFFFFF;
        LIST_ALTERNATE = 0xF3F3F3;
        LIST_SELECTED = 0xCCCCCC;
        LIST_ROLLOVER = 0xDDDDDD;
    }
}

// Replaces the table's four slices with new ones in the current colours. A widget that holds its
// own shared pointer to an old slice keeps that one alive and unchanged in identity, so it has to
// read the table again to get the new one.
void Style::buildSlices()
{
    darkSlices = NineSlice::create(BACKGROUND, 10, 10);
    medSlices = NineSlice::create(BUTTON_BACKGROUND, 8, 8);
    lightSlices = NineSlice::create(BUTTON_FOREGROUND, 8, 8);
    buttonSlices = NineSlice::create(BUTTON_HL, 8, 8);
    // A side effect of the themes that build slices: the kit font grows from its initial 8 to 13.
    // No branch of setStyle puts 8 back; resetToInitial does.
    fontSize = 13;
}

std::string Style::get_fontName()
{
    // The flag is set by registration and by set_fontName alike, so a name chosen before the first
    // read keeps the embedded face from being registered here.
    if (!_hasFontName) {
        _fontName = RondaSevenFont::registerFont();
        _hasFontName = true;
    }
    QLOG("Using fontName:", _fontName);
    return _fontName;
}

std::string Style::set_fontName(const std::string& name)
{
    _fontName = name;
    _hasFontName = true;
    return name;
}

std::shared_ptr<platform::display::BitmapData> Style::get_background()
{
    using namespace platform::display;
    // A kept tile is returned before size or colours are looked at: a change of grid size, density
    // or BG_ colours shows only after the tile is dropped and built again.
    if (_backgroundTex) return _backgroundTex;
    // With a cell size of 20 and a density of 2, the tile is 40 pixels square.
    const int s = platform::runtime::NumberFormat::toInt(app::Grid::get_size() * app::Builder::screenDensity);
    // The grid size is only known once a game is loaded: a texture built before that would be empty and
    // would stay empty, so wait for a real size.
    if (s <= 0) return nullptr;
    auto tex = BitmapData::create(s, s, false, 0xFFFFFF);
    auto shape = Shape::create();
    auto& g = *shape->graphics();
    // Kept as a double so that an odd size still splits evenly: 25 gives 12.5.
    const double half = s / 2.0;
    g.beginFill(BG_TEXTURE_LIGHT);
    g.drawRect(0, 0, s, s);
    g.endFill();
    g.beginFill(BG_TEXTURE_DARK);
    g.drawRect(0, 0, half, half);
    // Starts at the centre and is cut off by the bitmap's edge, so with s = 40 it darkens 20 to 40
    // on both axes, the quarter diagonal to the first square.
    g.drawRect(half, half, s, s);
    g.endFill();
    g.lineStyle(0.5, BG_GRID, 1);
    g.moveTo(half, 0);
    g.lineTo(half, s);
    g.moveTo(0, half);
    g.lineTo(s, half);
    tex->draw(*shape);
    // The texture is the context's: a new context (another program run, another test) builds its own.
    static const bool resetWithContext = [] {
        // Runs inside the initialiser of a function static, hence once per process: tiles rebuilt
        // later add no further hooks. The tile is a static too, so the hook needs no capture.
        platform::runtime::RuntimeContext::addResetHook([] { _backgroundTex.reset(); });
        return true;
    }();
    (void)resetWithContext;
    _backgroundTex = tex;
    return tex;
}

// The values repeat the initialisers in the class declaration by hand; a changed default has to be
// changed in both places, or a reset table differs from a fresh one.
void Style::resetToInitial()
{
    _backgroundTex.reset();
    TEXT_BACKGROUND = 0xFFFFFF;
    BACKGROUND = 0xCCCCCC;
    BUTTON_BACKGROUND = 0xCCCCCC;
    BUTTON_FOREGROUND = 0xABB4C8;
    KNOB_EDGE = 0xCCCCCC;
    BUTTON_FACE = 0xFFFFFF;
    RADIO_BUTTON_FACE = 0xFFFFFF;
    BUTTON_DOWN = 0xEEEEEE;
    INPUT_TEXT = 0x333333;
    LABEL_TEXT = 0x666666;
    TEXT_HIGHLIGHT = 0x666666;
    TITLE_TEXT = 0xFFFFFF;
    DROPSHADOW = 0x000000;
    PANEL = 0xF3F3F3;
    PROGRESS_BAR = 0xFFFFFF;
    LIST_DEFAULT = 0xFFFFFF;
    LIST_ALTERNATE = 0xF3F3F3;
    LIST_SELECTED = 0xCCCCCC;
    LIST_ROLLOVER = 0xDDDDDD;
    BUTTON_OVER1 = 0x95D474;
    BUTTON_OVER2 = 0x3CA1F8;
    DARKEST = 0x000000;
    SELECT_AREA = 0;
    WINDOW_RADIUS = 10;
    BUTTON_RADIUS = 10;
    LINK_TERMINAL = 0xABABAB;
    LINK_THROUGH = 0x999999;
    LINK_ACTIVE = 0xECEFF4;
    LINK_VALID = 0x00FF00;
    LINK_DELETE = 0xFF0000;
    LINK_INNER = 0x999999;
    LINK_TEXT = 0x47AFF8;
    LINK_PENDING = 0xABABAB;
    PORT_THROUGH = 0xBDD4DE;
    PORT_TERMINAL = 0x083868;
    PORT_BORDER = 0x446D85;
    PORT_OUTLINE = 5;
    PORT_SIZE = 6;
    PORT_LABEL = 0x88C0D0;
    NODE_BODY = 0x333A41;
    NODE_LABEL = 0xE8A500;
    WORKBENCH = 0x69D2E7;
    embedFonts = true;
    fontSize = 8;
    fontNameTitle = "sans";
    fontSizeTitle = 8.0;
    HIGHLIGHT1 = 0x47AFF8;
    BUTTON_HL = 0x4892C6;
    SDARK = 0x202123;
    SMED = 0x313236;
    SLIGHT = 0x363D44;
    PICKER_WIDE = 145;
    PICKER_TALL = 30;
    INPUT_H = 32;
    INPUT_W = 120;
    STEPPER_W = 100;
    // Back to null, as before the first theme that builds slices; code that reads them after a
    // reset must cope with that.
    darkSlices.reset();
    medSlices.reset();
    lightSlices.reset();
    buttonSlices.reset();
    BITMAP_FONT = "din_ui";
    BITMAP_FONT_SIZE = 0.5;
    BG_TEXTURE_LIGHT = 0x4E566A;
    BG_TEXTURE_DARK = 0x4A5264;
    BG_GRID = 0x6B7B96;
}

} // namespace components
