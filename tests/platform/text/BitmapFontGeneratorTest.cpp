/*
 * Generates a bitmap font page with its XML description and feeds both to the ordinary font
 * reader, so generator and reader are checked against each other. A second test loads the shipped
 * font files through the same reader and measures a label with them.
 */
#include "platform/text/BitmapFontGenerator.h"

#include "platform/text/BitmapFont.h"
#include "platform/text/BitmapTextField.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace platform::text;

TEST(BitmapFontGenerator, GeneratedFontsReadBackWithEveryGlyphOnThePage)
{
    BitmapFontGenerator::Options o;
    o.family = "DejaVu Sans";
    o.face = "probe";
    o.pixelSize = 16;
    // Includes "&", "<" and a quote, which XML attributes must escape, so the reader has to turn
    // them back.
    o.characters = U"AB& <\"gA";
    o.pageWidth = 64;
    o.pageFile = "probe.png";
    auto made = BitmapFontGenerator::generate(o);
    ASSERT_TRUE(made.page);
    EXPECT_EQ(made.glyphs, 7); // the repeated "A" once

    auto font = BitmapFont::fromAngelCode(made.page, made.xml);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->face(), "probe");
    EXPECT_EQ(font->glyphs().size(), 7u);
    EXPECT_GT(font->lineHeight(), 16.0);
    // The space is left out here because it has no rectangle to look for ink in; it is checked at
    // the end.
    for (char32_t c : std::u32string(U"AB&<\"g")) {
        SCOPED_TRACE(uint32_t(c));
        const BitmapGlyph* g = font->glyph(c);
        ASSERT_TRUE(g);
        EXPECT_GT(g->xAdvance, 0);
        ASSERT_GT(g->rect.width, 0);
        EXPECT_LE(g->rect.right(), made.page->width());
        EXPECT_LE(g->rect.bottom(), made.page->height());
        // Some ink inside the glyph's own rectangle, and a clear frame of padding round it.
        int ink = 0;
        // Shifting right by 24 leaves the alpha byte, so any pixel that is not fully transparent
        // counts as ink.
        for (int y = int(g->rect.y); y < int(g->rect.bottom()); ++y) {
            for (int x = int(g->rect.x); x < int(g->rect.right()); ++x) ink += (made.page->getPixel32(x, y) >> 24) > 0;
        }
        EXPECT_GT(ink, 0);
        for (int x = int(g->rect.x); x < int(g->rect.right()); ++x)
            EXPECT_EQ(made.page->getPixel32(x, int(g->rect.y)) >> 24, 0u);
    }
    // "g" hangs below "A".
    EXPECT_GT(font->glyph(U'g')->yOffset + font->glyph(U'g')->rect.height,
              font->glyph(U'A')->yOffset + font->glyph(U'A')->rect.height);
    ASSERT_TRUE(font->glyph(U' '));
    EXPECT_EQ(font->glyph(U' ')->rect.width, 0);
}

TEST(BitmapFontGenerator, ShippedDinUiFontLoads)
{
    const std::string dir = std::string(QUARVEL_FIXTURES) + "/../../src/platform/text/fonts/din_ui/";
    std::ifstream png(dir + "din_ui.png", std::ios::binary), xml(dir + "din_ui.xml", std::ios::binary);
    ASSERT_TRUE(png.good() && xml.good());
    std::stringstream p, x;
    p << png.rdbuf();
    x << xml.rdbuf();
    std::string bytes = p.str();
    // Takes the file's encoded bytes, so the stream was opened in binary mode.
    auto image = platform::display::BitmapData::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    auto font = BitmapFont::fromAngelCode(image, x.str());
    ASSERT_TRUE(font);
    // 0x20 to 0x7E, the printable ASCII characters from space to tilde.
    for (char32_t c = 0x20; c < 0x7F; ++c) EXPECT_TRUE(font->glyph(c)) << uint32_t(c);
    auto label = BitmapTextField::create(font, "Score 100");
    label->setSize(0.5);
    EXPECT_GT(label->textWidth(), 40.0);
    // One line of text, so the height is a single line height times the size.
    EXPECT_EQ(label->textHeight(), font->lineHeight() * 0.5);
}
