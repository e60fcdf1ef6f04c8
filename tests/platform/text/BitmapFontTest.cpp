/*
 * Covers reading a bitmap font from its image and XML description, then laying out text with it. A
 * small fixture font with known measures lets tile positions, widths and heights be given as exact
 * numbers. The reader gives each accepted character a tile number, and the text field places those
 * tiles in one container for glyphs and one for the border. The last tests add colours, batched
 * updates and fades, the latter driven by a hand-set clock in the shared tween engine, which has
 * to be reset afterwards.
 */
#include "platform/text/BitmapFont.h"

#include "platform/display/BitmapData.h"
#include "platform/display/Tile.h"
#include "platform/text/BitmapTextField.h"
#include "platform/tween/Actuate.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace platform::text;
using platform::display::BitmapData;

namespace {

// Binary mode keeps image bytes unchanged. A file that cannot be opened gives an empty string, so
// the failure shows up later, when the content is parsed.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::shared_ptr<BitmapData> fixtureImage()
{
    std::string bytes = readFile(std::string(QUARVEL_FIXTURES) + "/text/mini.png");
    return BitmapData::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Builds a new font on each call, so tests share no font object.
BitmapFontPtr fixtureFont()
{
    return BitmapFont::fromAngelCode(fixtureImage(), readFile(std::string(QUARVEL_FIXTURES) + "/text/mini.xml"));
}

} // namespace

TEST(BitmapFontReader, ReadsTheFixtureWithEntitiesAndSkipsTheBadEntry)
{
    // Must exist before the font is read, because the message about the bad entry is logged during
    // that call.
    testsupport::LogCapture log;
    auto font = fixtureFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->face(), "Mini");
    EXPECT_EQ(font->size(), 8);
    EXPECT_TRUE(font->bold());
    EXPECT_FALSE(font->italic());
    EXPECT_EQ(font->lineHeight(), 10.0);
    // Nine entries, one without letter or id.
    EXPECT_EQ(font->glyphs().size(), 8u);
    EXPECT_TRUE(log.contains("char entry 8 names no character"));
    ASSERT_TRUE(font->image());
    // The rejected entry takes no tile number: eight glyphs use the ids 0 to 7 without a gap.
    EXPECT_EQ(font->tileset()->numRects(), 8);

    const struct {
        char32_t c;
        int tileId;
        double x, w, h, yOffset, advance;
    } cases[] = {
        {U'A', 0, 0, 5, 7, 1, 6},  {U'B', 1, 6, 4, 7, 1, 6}, {U'C', 2, 11, 3, 5, 3, 4}, // C: from its id
        {U' ', 3, 0, 0, 0, 0, 3}, // "space"
        {U'&', 4, 15, 5, 7, 1, 6}, // &amp; in the file
        {U'<', 5, 21, 3, 6, 2, 4}, // entity left in the letter
        {U'"', 6, 25, 3, 3, 1, 4}, {U'>', 7, 0, 3, 6, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(uint32_t(c.c));
        const BitmapGlyph* g = font->glyph(c.c);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->tileId, c.tileId);
        EXPECT_EQ(g->rect.x, c.x);
        EXPECT_EQ(g->rect.width, c.w);
        EXPECT_EQ(g->rect.height, c.h);
        EXPECT_EQ(g->yOffset, c.yOffset);
        EXPECT_EQ(g->xAdvance, c.advance);
        // The glyph and the tileset each hold a rectangle; the tile id has to lead to the same
        // place on the image.
        EXPECT_EQ(font->tileset()->rectAt(c.tileId)->x, c.x);
    }
    EXPECT_EQ(font->glyph(U'z'), nullptr);
}

// Damage to the document as a whole gives no font, while a bad entry costs just that entry.
TEST(BitmapFontReader, MalformedDescriptorsAreReportedNotFatal)
{
    const struct {
        const char* name;
        std::string xml;
        bool loads;
        size_t glyphs;
        // Null means the log is not checked for this case.
        const char* logged;
    } cases[] = {
        {"not xml", "<font><info", false, 0, "no XML"},
        {"no font element", "<other/>", false, 0, "no <font>"},
        {"empty font", "<font/>", true, 0, nullptr},
        {"bad id text", "<font><chars><char id=\"x1\" width=\"1\" height=\"1\"/></chars></font>", true, 0,
         "names no character"},
        {"negative size", "<font><chars><char id=\"65\" width=\"-3\" height=\"1\"/></chars></font>", true, 0,
         "negative size"},
        {"repeated letter", "<font><chars><char letter=\"a\"/><char id=\"97\"/></chars></font>", true, 1, "repeats"},
        {"two-letter word falls back to id", "<font><chars><char letter=\"ab\" id=\"66\"/></chars></font>", true, 1,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        auto font = BitmapFont::fromAngelCode(BitmapData::create(4, 4), c.xml);
        // The pointer converts to bool only explicitly, hence the cast.
        EXPECT_EQ(bool(font), c.loads);
        if (font) {
            EXPECT_EQ(font->glyphs().size(), c.glyphs);
        }
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
    }
}

TEST(BitmapTextFieldLayout, GlyphPlacementLinesAndMissingCharacters)
{
    auto font = fixtureFont();
    ASSERT_TRUE(font);
    auto label = BitmapTextField::create(font, "AB\nzC");
    // This reference is used again after setSize and setText, so the field must refill its
    // container, not replace it.
    auto& glyphs = *label->glyphTileContainer();
    ASSERT_EQ(glyphs.numTiles(), 3); // "z" is not in the font
    const struct {
        int id;
        double x, y;
    } expected[] = {{0, 0, 1}, {1, 7, 1}, {2, 0, 13}};
    // B stands at 7, one unit to the right of A's advance of 6, while the text width stays 6 + 6 =
    // 12: the extra unit is B's own offset. C starts its line at 0 because the missing "z" takes
    // no room, and its y is the line height 10 plus its offset 3.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto t = glyphs.getTileAt(i);
        EXPECT_EQ(t->id(), expected[i].id);
        EXPECT_EQ(t->x(), expected[i].x);
        EXPECT_EQ(t->y(), expected[i].y);
    }
    EXPECT_EQ(label->textWidth(), 12.0);
    // Two lines of 10.
    EXPECT_EQ(label->textHeight(), 20.0);
    EXPECT_EQ(label->borderTileContainer()->numTiles(), 0);

    // Size scales the measures and the containers, not the native positions.
    label->setSize(0.5);
    EXPECT_EQ(label->textWidth(), 6.0);
    EXPECT_EQ(label->textHeight(), 10.0);
    EXPECT_EQ(glyphs.scaleX(), 0.5);
    EXPECT_GE(label->tilemap()->mapWidth(), 6);

    // Spaces advance without a tile.
    label->setText("A A");
    EXPECT_EQ(glyphs.numTiles(), 2);
    // 6 for the A plus 3 for the space. The size is still 0.5 here, and the position stays
    // unscaled.
    EXPECT_EQ(glyphs.getTileAt(1)->x(), 9.0);
    label->setText("");
    EXPECT_EQ(label->textWidth(), 0.0);
    // Empty text has no lines at all, so the height is 0 and not one line height.
    EXPECT_EQ(label->textHeight(), 0.0);
}

TEST(BitmapTextFieldLayout, TintShadowOutlineAndBatchedUpdates)
{
    auto font = fixtureFont();
    auto label = BitmapTextField::create(font, "AB");
    label->setUseTextColor(true);
    label->setTextColor(0x336699);
    auto ct = label->glyphTileContainer()->colorTransform();
    ASSERT_TRUE(ct.has_value());
    // A multiplier of 0 drops the image's own colour and the offset puts in the wanted one:
    // 0x336699 splits into 0x33, 0x66 and 0x99. Alpha is still multiplied by 1, which keeps the
    // glyph shapes.
    EXPECT_EQ(ct->redMultiplier, 0.0);
    EXPECT_EQ(ct->redOffset, 0x33);
    EXPECT_EQ(ct->greenOffset, 0x66);
    EXPECT_EQ(ct->blueOffset, 0x99);
    EXPECT_EQ(ct->alphaMultiplier, 1.0);

    const struct {
        TextBorderStyle style;
        // Border tiles per glyph. With the two glyphs of "AB", OUTLINE gives 16 tiles and
        // OUTLINE_FAST 8.
        int copies;
        // How far the first copy lies from its glyph, for the distance of 2 passed below.
        double firstDx, firstDy;
    } cases[] = {{TextBorderStyle::NONE, 0, 0, 0},
                 {TextBorderStyle::SHADOW, 1, 2, 2},
                 {TextBorderStyle::OUTLINE, 8, -2, -2},
                 {TextBorderStyle::OUTLINE_FAST, 4, -2, -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        label->setBorderStyle(c.style, 0xFF0000, 2);
        auto& border = *label->borderTileContainer();
        EXPECT_EQ(border.numTiles(), 2 * c.copies);
        EXPECT_EQ(border.visible(), c.copies > 0);
        // Without copies the border container is empty and has no tile 0 to look at.
        if (c.copies > 0) {
            EXPECT_EQ(border.getTileAt(0)->x(), label->glyphTileContainer()->getTileAt(0)->x() + c.firstDx);
            EXPECT_EQ(border.getTileAt(0)->y(), label->glyphTileContainer()->getTileAt(0)->y() + c.firstDy);
            EXPECT_EQ(border.colorTransform()->redOffset, 255.0);
        }
    }
    EXPECT_EQ(textBorderStyleFromName("Shadow"), TextBorderStyle::SHADOW);
    EXPECT_EQ(textBorderStyleFromName("Outline"), TextBorderStyle::OUTLINE);
    EXPECT_EQ(textBorderStyleFromName("None"), TextBorderStyle::NONE);
    // An unknown name falls back to no border instead of failing.
    EXPECT_EQ(textBorderStyleFromName("Glow"), TextBorderStyle::NONE);

    // Colour, size, border and text changed with autoUpdate off: one layout when it is switched on.
    auto before = label->layoutCount();
    label->setAutoUpdate(false);
    label->setTextColor(0x000000);
    label->setSize(2);
    label->setBorderStyle(TextBorderStyle::SHADOW, 0, 1);
    label->setText("BA");
    EXPECT_EQ(label->layoutCount(), before);
    label->setAutoUpdate(true);
    EXPECT_EQ(label->layoutCount(), before + 1);
    // The two advances give 12, doubled by size 2, which shows that the held-back changes took
    // effect together.
    EXPECT_EQ(label->textWidth(), 24.0);
}

TEST(BitmapTextFieldLayout, FadesAndDispose)
{
    int64_t now = 0;
    platform::tween::Actuate::reset();
    // The clock reads the local variable by reference, so the test moves time by assigning to it.
    // Fades are given in seconds and the clock counts milliseconds: 200 is half of 0.4 seconds.
    platform::tween::Actuate::setClock([&] { return now; });
    auto label = BitmapTextField::create(fixtureFont(), "AB");
    label->fadeIn(0.4);
    // The fade sets its starting value at once, before any update.
    EXPECT_EQ(label->alpha(), 0.0);
    now = 200;
    platform::tween::Actuate::update(now);
    EXPECT_NEAR(label->alpha(), 0.5, 1e-9);
    now = 400;
    platform::tween::Actuate::update(now);
    EXPECT_EQ(label->alpha(), 1.0);
    label->fadeOut(0.6);
    now = 1000;
    platform::tween::Actuate::update(now);
    EXPECT_EQ(label->alpha(), 0.0);
    // A finished fade-out also hides the label, so it is not merely transparent.
    EXPECT_FALSE(label->visible());

    // Started so that dispose has a running fade to stop; the count of active tweens must fall to
    // 0.
    label->fadeIn(1);
    label->dispose();
    EXPECT_EQ(platform::tween::Actuate::activeCount(), 0u);
    EXPECT_EQ(label->numChildren(), 0);
    // After dispose the field takes no new text, so the width stays 0.
    label->setText("ignored");
    EXPECT_EQ(label->textWidth(), 0.0);
    // The clock refers to a local variable that is gone once this test returns; a later test using
    // it would read dead memory.
    platform::tween::Actuate::setClock(nullptr);
    platform::tween::Actuate::reset();
}
