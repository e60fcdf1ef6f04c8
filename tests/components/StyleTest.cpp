/*
 * Checks the colours and sizes of the style table under each theme, the nine-tile pictures with
 * rounded corners, and the checkered editor background. The style values, the grid size and the
 * screen density are global, so the tests that change them also put them back. A theme is written
 * over whatever values it finds, which makes the order of resets and setStyle calls matter. The
 * picture tests read pixels back from bitmaps, and the last test also renders the repeated
 * background and compares it with a stored image.
 */
#include "components/Style.h"

#include "app/Grid.h"
#include "components/NineSlice.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/HeadlessGlContext.h"
#include "platform/display/Renderer.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using components::Style;

namespace {

// The reset before a test clears what tests without this fixture may have left, and the reset
// after it keeps a theme from reaching them.
struct StyleReset : testing::Test {
    void SetUp() override { Style::resetToInitial(); }
    void TearDown() override { Style::resetToInitial(); }
};

// One row per colour static: its initial value and the value after each theme applied over the initial ones.
struct Row {
    const char* name;
    // A reference, not a copy: the rows are built once, and each later read sees what the latest
    // setStyle left in the static.
    uint32_t& value;
    // The table fills these by position, so their order must match its columns. A value equal to
    // the initial one does not tell whether the theme assigns it: LIST_ALTERNATE stays at 0xF3F3F3
    // under nordDark, while the other five themes end at 0x393939.
    uint32_t initial, black, dark, quarvel, nordDark, nordLight, soba;
};

} // namespace

TEST_F(StyleReset, EveryColourOfEveryTheme)
{
    // clang-format off
    Row rows[] = {
        {"TEXT_BACKGROUND", Style::TEXT_BACKGROUND, 0xFFFFFF, 0x555555, 0x555555, 0x555555, 0x555555, 0x555555, 0x555555},
        {"BACKGROUND", Style::BACKGROUND, 0xCCCCCC, 0x444444, 0x444444, 0x202123, 0x2E3440, 0xECEFF4, 0x202123},
        {"BUTTON_BACKGROUND", Style::BUTTON_BACKGROUND, 0xCCCCCC, 0xCCCCCC, 0xCCCCCC, 0x373B44, 0x434C5E, 0xD8DEE9, 0x202123},
        {"BUTTON_FOREGROUND", Style::BUTTON_FOREGROUND, 0xABB4C8, 0xABB4C8, 0xABB4C8, 0xABB4C8, 0x88C0D0, 0xABB4C8, 0xABB4C8},
        {"KNOB_EDGE", Style::KNOB_EDGE, 0xCCCCCC, 0xCCCCCC, 0xCCCCCC, 0x47AFF8, 0x74B9FF, 0x5E81AC, 0x47AFF8},
        {"BUTTON_FACE", Style::BUTTON_FACE, 0xFFFFFF, 0x333333, 0x666666, 0x313236, 0x434C5E, 0xD8DEE9, 0x313236},
        {"RADIO_BUTTON_FACE", Style::RADIO_BUTTON_FACE, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x47AFF8, 0x74B9FF, 0x5E81AC, 0x47AFF8},
        {"BUTTON_DOWN", Style::BUTTON_DOWN, 0xEEEEEE, 0x555555, 0x222222, 0x222222, 0x222222, 0x222222, 0x222222},
        {"INPUT_TEXT", Style::INPUT_TEXT, 0x333333, 0xFFFFFF, 0xBBBBBB, 0xBBBBBB, 0xECEFF4, 0x3B4252, 0xBBBBBB},
        {"LABEL_TEXT", Style::LABEL_TEXT, 0x666666, 0xFFFFFF, 0xCCCCCC, 0xCCCCCC, 0xE5E9F0, 0x434C5E, 0xCCCCCC},
        {"TEXT_HIGHLIGHT", Style::TEXT_HIGHLIGHT, 0x666666, 0x666666, 0x666666, 0x373B44, 0x434C5E, 0xD8DEE9, 0x47AFF8},
        {"PANEL", Style::PANEL, 0xF3F3F3, 0x000000, 0x666666, 0x363D44, 0x4C566A, 0xE5E9F0, 0x363D44},
        {"PROGRESS_BAR", Style::PROGRESS_BAR, 0xFFFFFF, 0x666666, 0x666666, 0x47AFF8, 0x74B9FF, 0x5E81AC, 0x47AFF8},
        {"LIST_DEFAULT", Style::LIST_DEFAULT, 0xFFFFFF, 0x444444, 0x444444, 0x444444, 0x3B4252, 0x444444, 0x444444},
        {"LIST_ALTERNATE", Style::LIST_ALTERNATE, 0xF3F3F3, 0x393939, 0x393939, 0x393939, 0xF3F3F3, 0x393939, 0x393939},
        {"LIST_SELECTED", Style::LIST_SELECTED, 0xCCCCCC, 0x666666, 0x666666, 0x666666, 0x434C5E, 0x666666, 0x666666},
        {"LIST_ROLLOVER", Style::LIST_ROLLOVER, 0xDDDDDD, 0x777777, 0x777777, 0x777777, 0x4C566A, 0x777777, 0x777777},
        {"DARKEST", Style::DARKEST, 0x000000, 0x000000, 0x000000, 0x202123, 0x2E3440, 0xECEFF4, 0x000000},
        {"SELECT_AREA", Style::SELECT_AREA, 0, 0, 0, 0x47AFF8, 0x74B9FF, 0x5E81AC, 0x47AFF8},
        {"LINK_TERMINAL", Style::LINK_TERMINAL, 0xABABAB, 0xABABAB, 0xABABAB, 0xABABAB, 0xA9B5CC, 0xABABAB, 0xABABAB},
        {"LINK_THROUGH", Style::LINK_THROUGH, 0x999999, 0x999999, 0x999999, 0x999999, 0xE5E9F0, 0x999999, 0x999999},
        {"LINK_ACTIVE", Style::LINK_ACTIVE, 0xECEFF4, 0xECEFF4, 0xECEFF4, 0xECEFF4, 0xFFEAA7, 0xECEFF4, 0xECEFF4},
        {"LINK_VALID", Style::LINK_VALID, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00B894, 0x00FF00, 0x00FF00},
        {"LINK_DELETE", Style::LINK_DELETE, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xE17055, 0xFF0000, 0xFF0000},
        {"LINK_TEXT", Style::LINK_TEXT, 0x47AFF8, 0x47AFF8, 0x47AFF8, 0x47AFF8, 0x434C5E, 0x47AFF8, 0x47AFF8},
        {"LINK_PENDING", Style::LINK_PENDING, 0xABABAB, 0xABABAB, 0xABABAB, 0xABABAB, 0x74B9FF, 0xABABAB, 0xABABAB},
        {"PORT_THROUGH", Style::PORT_THROUGH, 0xBDD4DE, 0xBDD4DE, 0xBDD4DE, 0xBDD4DE, 0xE5E9F0, 0xBDD4DE, 0xBDD4DE},
        {"PORT_TERMINAL", Style::PORT_TERMINAL, 0x083868, 0x083868, 0x083868, 0x083868, 0xA9B5CC, 0x083868, 0x083868},
        {"PORT_BORDER", Style::PORT_BORDER, 0x446D85, 0x446D85, 0x446D85, 0x446D85, 0xD8DEE9, 0x446D85, 0x446D85},
        {"NODE_BODY", Style::NODE_BODY, 0x333A41, 0x333A41, 0x333A41, 0x333A41, 0x3B4252, 0x333A41, 0x333A41},
        {"NODE_LABEL", Style::NODE_LABEL, 0xE8A500, 0xE8A500, 0xE8A500, 0xE8A500, 0xFDCB6E, 0xE8A500, 0xE8A500},
        {"WORKBENCH", Style::WORKBENCH, 0x69D2E7, 0x69D2E7, 0x69D2E7, 0x69D2E7, 0x5E81AC, 0x69D2E7, 0x69D2E7},
        {"HIGHLIGHT1", Style::HIGHLIGHT1, 0x47AFF8, 0x47AFF8, 0x47AFF8, 0x47AFF8, 0x74B9FF, 0x5E81AC, 0x47AFF8},
        {"BUTTON_HL", Style::BUTTON_HL, 0x4892C6, 0x4892C6, 0x4892C6, 0x4892C6, 0x74B9FF, 0x8FBCBB, 0x4892C6},
        {"SDARK", Style::SDARK, 0x202123, 0x202123, 0x202123, 0x202123, 0x2E3440, 0xECEFF4, 0x202123},
        {"SMED", Style::SMED, 0x313236, 0x313236, 0x313236, 0x313236, 0x434C5E, 0xD8DEE9, 0x313236},
        {"SLIGHT", Style::SLIGHT, 0x363D44, 0x363D44, 0x363D44, 0x363D44, 0x4C566A, 0xE5E9F0, 0x363D44},
        {"DROPSHADOW", Style::DROPSHADOW, 0, 0, 0, 0, 0, 0, 0},
        {"TITLE_TEXT", Style::TITLE_TEXT, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
    };
    // clang-format on
    struct Theme {
        const char* name;
        // A pointer to a member of Row, so one loop can serve all themes: with &Row::dark,
        // row.*theme.column reads row.dark.
        uint32_t Row::*column;
        int fontSize;
        int portOutline;
        bool slices;
    } themes[] = {{"black", &Row::black, 8, 5, false},          {"dark", &Row::dark, 8, 5, false},
                  {"quarvel", &Row::quarvel, 13, 5, true},      {"nord-dark", &Row::nordDark, 13, 2, true},
                  {"nord-light", &Row::nordLight, 13, 5, true}, {"soba", &Row::soba, 8, 5, false}};
    // Runs before any theme is set, so a wrong starting value fails under its own name and not as
    // an error of some theme.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value, row.initial);
    }
    for (const auto& theme : themes) {
        SCOPED_TRACE(theme.name);
        // Some themes build on the values they find, as quarvel does with the palette, so without
        // this reset a column could depend on the theme tested before it.
        Style::resetToInitial();
        Style::setStyle(theme.name);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(row.value, row.*theme.column);
        }
        EXPECT_EQ(Style::fontSize, theme.fontSize);
        EXPECT_EQ(Style::PORT_OUTLINE, theme.portOutline);
        // Only the presence of slices is compared here; their colours and sizes are checked for
        // nord-dark in a test of their own.
        EXPECT_EQ(Style::medSlices != nullptr, theme.slices);
    }
}

TEST_F(StyleReset, ThemeNamesAreExactAndNoThemeResetsTheTable)
{
    Style::setStyle("nord-dark");
    // Matching is case-sensitive, and an unmatched name is not ignored: BACKGROUND goes from
    // nord-dark's 0x2E3440 to 0xCCCCCC. The palette, the font size of 13 and the slices are not
    // part of the light assignments, so nord-dark's stay.
    Style::setStyle("Nord-Dark"); // not a theme name: the light assignments
    EXPECT_EQ(Style::BACKGROUND, 0xCCCCCCu);
    EXPECT_EQ(Style::HIGHLIGHT1, 0x74B9FFu) << "light leaves the palette alone";
    EXPECT_EQ(Style::fontSize, 13);
    EXPECT_NE(Style::medSlices, nullptr);

    Style::resetToInitial();
    Style::setStyle("nord-dark");
    // Over the initial values quarvel sets BACKGROUND to 0x202123, the same as SDARK in the table.
    // Here nord-dark has left 0x2E3440 in SDARK, so the same theme gives that colour instead, and
    // KNOB_EDGE follows HIGHLIGHT1 in the same way.
    Style::setStyle("quarvel");
    EXPECT_EQ(Style::BACKGROUND, 0x2E3440u) << "quarvel copies the palette it finds";
    EXPECT_EQ(Style::KNOB_EDGE, 0x74B9FFu);
}

TEST_F(StyleReset, NordDarkBuildsTheSharedSlices)
{
    Style::setStyle("nord-dark");
    ASSERT_NE(Style::darkSlices, nullptr);
    EXPECT_EQ(Style::darkSlices->color, 0x2E3440u);
    EXPECT_EQ(Style::darkSlices->size, 10);
    EXPECT_EQ(Style::darkSlices->radius, 10);
    EXPECT_EQ(Style::medSlices->color, 0x434C5Eu);
    EXPECT_EQ(Style::medSlices->size, 8);
    // Not the SLIGHT colour, which is 0x4C566A under this theme: the light slices match
    // BUTTON_FOREGROUND, 0x88C0D0.
    EXPECT_EQ(Style::lightSlices->color, 0x88C0D0u);
    EXPECT_EQ(Style::buttonSlices->color, 0x74B9FFu);
    // The pointers are compared, not the contents, since both builds have the same colour and
    // size. Code that keeps a pointer to the slices will therefore not see the set made by a later
    // setStyle.
    auto before = Style::medSlices;
    Style::setStyle("nord-dark");
    EXPECT_NE(Style::medSlices, before) << "a theme that builds slices makes new ones";
}

TEST_F(StyleReset, FontNameRegistersOnceAndLogsEveryRead)
{
    // The capture must exist before the first read, or that read's log line would be missed.
    testsupport::LogCapture log;
    std::string first = Style::get_fontName();
    std::string second = Style::get_fontName();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, "OSP-DIN");
    int reads = 0;
    // The comparison with npos is true when the text occurs in the line, so each matching line
    // adds 1 and any other adds 0.
    for (const auto& line : log.lines()) reads += line.find("Using fontName:OSP-DIN") != std::string::npos;
    EXPECT_EQ(reads, 2);
}

TEST(NineSlice, TilesIdsAndCorners)
{
    testsupport::LogCapture log;
    // Only the colour is given, so the log shows the default size of 8, and three tiles a side
    // make a bitmap 24 pixels wide. The log prints the colour in decimal: 16711680 is 0xFF0000.
    auto plain = components::NineSlice::create(0xFF0000);
    EXPECT_TRUE(log.contains("new 9slice - size:8(8) scale:1"));
    EXPECT_TRUE(log.contains("9slice tiles created:16711680"));
    ASSERT_NE(plain->tileset, nullptr);
    auto bmp = plain->tileset->bitmapData();
    EXPECT_EQ(bmp->width(), 24);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0xFFFF0000u) << "radius 0: square corners, all tiles solid";
    EXPECT_EQ(bmp->getPixel32(23, 23), 0xFFFF0000u);
    // Ids run row by row from the top left, 0 to 8. Id 8 is column 2 of row 2, so its rectangle
    // starts at (2 * 8, 2 * 8) = (16, 16).
    int ids[] = {plain->rectTL, plain->rectTC, plain->rectTR, plain->rectCL, plain->rectCC,
                 plain->rectCR, plain->rectBL, plain->rectBC, plain->rectBR};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(ids[k], k);
    EXPECT_EQ(*plain->tileset->getRect(plain->rectBR), platform::geom::Rectangle(16, 16, 8, 8));

    auto round = components::NineSlice::create(0x00FF00, 10, 10);
    auto rb = round->tileset->bitmapData();
    // The shift leaves only the alpha byte, so this asks for full transparency whatever colour
    // lies beneath it.
    EXPECT_EQ(rb->getPixel32(0, 0) >> 24, 0u) << "the extreme corner pixel is outside the arc";
    // With size 10, (9, 9) is the pixel of the top left tile farthest from the rounded corner, so
    // it must be opaque. The centre tile covers 10 to 19 both ways and holds (15, 15).
    EXPECT_EQ(rb->getPixel32(9, 9), 0xFF00FF00u);
    EXPECT_EQ(rb->getPixel32(15, 15), 0xFF00FF00u) << "the centre tile is solid";
}

// The slices are rasterised without the GPU; they must stay the pixels of the rounded rectangle drawn into a
// bitmap by the renderer, corners included.
TEST(NineSlice, PicturesEqualTheShapeDrawnIntoABitmap)
{
    // Besides ordinary sizes, the rows cover the edges: radius 0 has no arc, 40 is larger than the
    // whole side of 3 * 5 = 15, and size 1 gives a picture of only 3 by 3 pixels.
    struct Case {
        uint32_t color;
        int size;
        int radius;
    } cases[] = {{0x2E3440, 10, 10}, {0x434C5E, 8, 8},  {0x88C0D0, 8, 8}, {0x74B9FF, 8, 3},
                 {0xFF0000, 8, 0},   {0x123456, 5, 40}, {0xFFFFFF, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " / " + std::to_string(c.radius));
        auto slices = components::NineSlice::create(c.color, c.size, c.radius);
        auto ours = slices->tileset->bitmapData();
        const int side = 3 * c.size;
        auto shape = platform::display::Shape::create();
        shape->graphics()->beginFill(c.color, 1);
        shape->graphics()->drawRoundRect(0, 0, side, side, c.radius, c.radius);
        // The bitmap starts fully transparent, so pixels outside the arc match only if the slices
        // leave them transparent too.
        auto drawn = std::make_shared<platform::display::BitmapData>(side, side, true, 0x00000000);
        drawn->draw(*shape);
        // Stops here when the widths differ, since comparing the pixels would then say nothing
        // useful.
        ASSERT_EQ(ours->width(), side);
        // Counting the differences gives one failure per picture; at size 10 a wrong picture could
        // otherwise print up to 30 * 30 = 900.
        int differing = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) differing += ours->getPixel32(x, y) != drawn->getPixel32(x, y);
        EXPECT_EQ(differing, 0);
    }
    // A size of 0 still gives a tileset, with an empty bitmap, even though the radius is 4.
    auto none = components::NineSlice::create(0xFF0000, 0, 4);
    EXPECT_TRUE(none->tileset->bitmapData()->isEmpty());
}

TEST(StyleBackground, BuiltOnlyOnceTheGridHasASize)
{
    // A background that is already built is returned whatever the grid size, so one kept from an
    // earlier test would break the null checks below.
    components::Style::resetToInitial();
    // The side of the tile is the grid size times the density. Here the products are 0, 0, 0 and
    // -8, none of which gives a usable texture.
    struct Case {
        int grid;
        double density;
    } empty[] = {{0, 1.0}, {0, 2.0}, {32, 0.0}, {-8, 1.0}};
    for (const auto& c : empty) {
        SCOPED_TRACE(c.grid);
        app::Grid::set_size(c.grid);
        app::Builder::screenDensity = c.density;
        EXPECT_EQ(components::Style::get_background(), nullptr) << "no zero-sized texture is built or kept";
    }
    // 32 * 2.0 gives a side of 64, split into four squares of 32: dark at the top left and bottom
    // right, light at the other two. The null results above must not have been remembered, or this
    // call could not build the tile.
    app::Grid::set_size(32);
    app::Builder::screenDensity = 2.0;
    auto tex = components::Style::get_background();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 64);
    EXPECT_EQ(tex->height(), 64);
    EXPECT_EQ(tex->getPixel(5, 5), components::Style::BG_TEXTURE_DARK);
    EXPECT_EQ(tex->getPixel(60, 60), components::Style::BG_TEXTURE_DARK);
    EXPECT_EQ(tex->getPixel(60, 5), components::Style::BG_TEXTURE_LIGHT);
    EXPECT_EQ(tex->getPixel(5, 60), components::Style::BG_TEXTURE_LIGHT);
    // (31, 10) lies in the dark top left square, so a different colour there can only come from
    // the line.
    EXPECT_NE(tex->getPixel(31, 10), components::Style::BG_TEXTURE_DARK) << "the centre line";
    // A new build would now be 16 * 2.0 = 32 pixels wide; the same pointer shows that a change of
    // grid size does not refresh the tile. It takes a reset to get a new one.
    app::Grid::set_size(16);
    EXPECT_EQ(components::Style::get_background(), tex) << "kept once built";
    // This test has no fixture to clean up after it, so it puts the grid size, density and style
    // values back itself.
    app::Grid::set_size(0);
    app::Builder::screenDensity = 1.0;
    components::Style::resetToInitial();
}

TEST(StyleBackground, GridLinesThroughTheMiddleInBothDirections)
{
    using components::Style;
    Style::resetToInitial();
    app::Grid::set_size(32);
    app::Builder::screenDensity = 2.0;
    auto tex = Style::get_background();
    ASSERT_NE(tex, nullptr);
    ASSERT_EQ(tex->width(), 64);

    // The half-pixel lines lie on the pixel border at 32: columns (and rows) 31 and 32 take a little of the
    // grid colour, every other pixel keeps its square's exact colour.
    auto red = [](uint32_t c) { return int((c >> 16) & 0xFF); };
    // One channel is enough to tell the colours apart: shifting 0xRRGGBB right by 16 and masking
    // with 0xFF leaves red as a number from 0 to 255.
    const int dark = red(Style::BG_TEXTURE_DARK), light = red(Style::BG_TEXTURE_LIGHT), grid = red(Style::BG_GRID);
    struct Case {
        const char* what;
        int x, y;
        // A pixel is in a dark square when x and y are on the same side of 32: (50, 32) has both
        // at 32 or above and is dark, while (50, 31) is light.
        int square; // red of the square the pixel lies in
    } lines[] = {
        {"vertical line, dark side", 31, 10, dark},   {"vertical line, light side", 32, 10, light},
        {"horizontal line, dark side", 50, 32, dark}, {"horizontal line, light side", 50, 31, light},
        {"vertical line, lower half", 31, 50, light}, {"horizontal line, left half", 10, 31, dark},
    };
    for (const auto& c : lines) {
        SCOPED_TRACE(c.what);
        const int r = red(tex->getPixel(c.x, c.y));
        // Both bounds are strict, so the test relies on the grid colour having more red than
        // either square. A missing line would equal the square and fail the first check, and a
        // solid one would equal the grid colour and fail the second.
        EXPECT_GT(r, c.square) << "tinted towards the grid colour";
        EXPECT_LT(r, grid) << "a faint line, not a solid one";
    }
    for (int y = 0; y < 64; y += 7) {
        for (int x = 0; x < 64; x += 3) {
            if (x == 31 || x == 32 || y == 31 || y == 32) continue;
            // True when both coordinates are below 32 or both are not: (33, 35) compares false
            // with false and is dark, while (33, 7) compares false with true and is light. The
            // match is exact, so any tint outside the two line columns and rows fails.
            const bool darkSquare = (x < 32) == (y < 32);
            EXPECT_EQ(tex->getPixel(x, y), darkSquare ? Style::BG_TEXTURE_DARK : Style::BG_TEXTURE_LIGHT)
                << x << "," << y;
        }
    }

    // The editor background as a user sees it: the tile repeated.
    auto context = platform::display::HeadlessGlContext::create();
    ASSERT_NE(context, nullptr) << "no GL context";
    // Rendering needs a current GL context, so this comes before the renderer is made.
    context->makeCurrent();
    auto stage = platform::display::Stage::create(192, 128);
    auto shape = platform::display::Shape::create();
    shape->graphics()->beginBitmapFill(tex);
    // 192 by 128 holds 3 by 2 tiles of 64, so the picture includes seams between tiles in both
    // directions.
    shape->graphics()->drawRect(0, 0, 192, 128);
    stage->addChild(shape);
    // Declared after the context, so it is destroyed first, while the GL context still exists.
    platform::display::Renderer renderer;
    testsupport::expectGolden(renderer, *stage, 192, 128,
                              std::string(QUARVEL_FIXTURES) + "/components/editor-background.png", {2, 100, 4});
    // Later tests may count on the starting grid size and density, and the reset at the end does
    // the same for the style values.
    app::Grid::set_size(0);
    app::Builder::screenDensity = 1.0;
    Style::resetToInitial();
}
