// quarvel: compiled alone
// A bitmap label whose text keeps changing (a HUD counter) reuses its glyph and border tiles in place and, once
// its longest text has been shown, allocates nothing; labels of one font each show their own tiles.
#include "platform/display/BitmapData.h"
#include "platform/display/Tile.h"
#include "platform/text/BitmapFont.h"
#include "platform/text/BitmapTextField.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Allocations made through operator new while counting is on (this program's own count).
std::atomic<bool> g_counting{false};
std::atomic<size_t> g_allocations{0};

} // namespace

// The replacements pair malloc with free themselves; GCC cannot see that through inlined new-expressions.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed)) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The GL driver's own code allocates with the nothrow form and frees with plain delete: every form a caller may
// pair with the replaced delete must come from malloc as well.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (g_counting.load(std::memory_order_relaxed)) ++g_allocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

using namespace platform::text;

namespace {

std::string readFixture(const std::string& name)
{
    std::ifstream in(std::string(QUARVEL_FIXTURES) + "/text/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

BitmapFontPtr miniFont()
{
    std::string png = readFixture("mini.png");
    auto image = platform::display::BitmapData::decode(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    return BitmapFont::fromAngelCode(image, readFixture("mini.xml"));
}

// Each glyph tile's id, in order.
std::vector<int> idsOf(const platform::display::TileContainer& container)
{
    std::vector<int> ids;
    for (const auto& tile : container.tiles()) ids.push_back(tile->id());
    return ids;
}

} // namespace

TEST(BitmapTextReuse, AChangingLabelReusesItsTilesAndAllocatesNothingOnceWarm)
{
    auto font = miniFont();
    ASSERT_TRUE(font);
    auto label = BitmapTextField::create(font, "ABA");
    label->setBorderStyle(TextBorderStyle::OUTLINE, 0x000000, 1);
    const std::vector<std::string> counter = {"A", "AB", "ABA", "BA", "B", "", "ABAB"};
    for (int round = 0; round < 2; ++round)
        for (const auto& text : counter) label->setText(text); // warm: every text has been shown

    g_allocations = 0;
    g_counting = true;
    for (int frame = 0; frame < 50; ++frame) label->setText(counter[frame % counter.size()]);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0u);

    // What the label shows is still exactly its text: one tile per glyph, eight outline copies of each.
    label->setText("BAB");
    const int a = font->glyph(U'A')->tileId, b = font->glyph(U'B')->tileId;
    EXPECT_EQ(idsOf(*label->glyphTileContainer()), (std::vector<int>{b, a, b}));
    EXPECT_EQ(label->borderTileContainer()->numTiles(), 8 * 3);
    label->setText("");
    EXPECT_EQ(label->glyphTileContainer()->numTiles(), 0);
    EXPECT_EQ(label->borderTileContainer()->numTiles(), 0);
}

TEST(BitmapTextReuse, LabelsOfOneFontEachShowTheirOwnMapOverTheSharedTileSet)
{
    auto font = miniFont();
    ASSERT_TRUE(font);
    auto first = BitmapTextField::create(font, "AB", true, font->sharedTilemap());
    auto second = BitmapTextField::create(font, "BA", true, font->sharedTilemap());
    ASSERT_NE(first->tilemap(), second->tilemap());
    EXPECT_EQ(first->tilemap()->parent(), first.get());
    EXPECT_EQ(second->tilemap()->parent(), second.get());
    EXPECT_EQ(first->tilemap()->tileset(), font->tileset());
    EXPECT_EQ(second->tilemap()->tileset(), font->tileset());
    EXPECT_EQ(first->glyphTileContainer()->tilemap(), first->tilemap().get());
    EXPECT_EQ(second->glyphTileContainer()->tilemap(), second->tilemap().get());
    EXPECT_EQ(first->glyphTileContainer()->numTiles(), 2);
    EXPECT_EQ(second->glyphTileContainer()->numTiles(), 2);
    EXPECT_EQ(first->tilemap()->width(), font->image()->width());
}

namespace {

// Everything a label shows of its tiles: per tile its id and place, letters then border copies, and its size.
std::vector<std::string> shown(const BitmapTextField& label)
{
    std::vector<std::string> out;
    auto add = [&](const char* layer, const platform::display::TileContainer& c) {
        for (const auto& t : c.tiles())
            out.push_back(std::string(layer) + " " + std::to_string(t->id()) + " @" + std::to_string(t->x()) + "," +
                          std::to_string(t->y()));
    };
    add("glyph", *label.glyphTileContainer());
    add("border", *label.borderTileContainer());
    out.push_back("size " + std::to_string(label.textWidth()) + "x" + std::to_string(label.textHeight()) + " map " +
                  std::to_string(label.tilemap()->width()) + "x" + std::to_string(label.tilemap()->height()));
    return out;
}

} // namespace

TEST(BitmapTextReuse, EachNewTextShowsWhatAFreshLabelOfItShows)
{
    // In the test font "A" and "&" take the same place on a line, "B" and "C" other ones, "Z" is missing; "C" is
    // narrower than the others, so swapping it in or out moves what follows on its line (a counter's "4").
    auto font = miniFont();
    ASSERT_TRUE(font);
    struct Step {
        const char* text;
        TextBorderStyle border;
        double size;
    };
    const Step steps[] = {
        {"A&", TextBorderStyle::OUTLINE, 1},
        {"&A", TextBorderStyle::OUTLINE, 1},
        {"&&", TextBorderStyle::OUTLINE, 1},
        {"AB", TextBorderStyle::OUTLINE, 1},
        {"&B", TextBorderStyle::OUTLINE, 1},
        {"&C", TextBorderStyle::OUTLINE, 1},
        {"A\n&", TextBorderStyle::OUTLINE, 1},
        {"&\nA", TextBorderStyle::OUTLINE, 1},
        {"&\n\nA", TextBorderStyle::OUTLINE, 1},
        {"AZ&", TextBorderStyle::OUTLINE, 1},
        {"&ZA", TextBorderStyle::OUTLINE, 1},
        {"&A&", TextBorderStyle::OUTLINE, 1},
        {"A&A", TextBorderStyle::SHADOW, 1},
        {"&A&", TextBorderStyle::SHADOW, 2},
        {"A&A", TextBorderStyle::NONE, 2},
        {"A & A", TextBorderStyle::NONE, 2},
        {"& A &", TextBorderStyle::NONE, 2},
        {"", TextBorderStyle::NONE, 2},
        {"&", TextBorderStyle::NONE, 2},
        {"ABA&", TextBorderStyle::OUTLINE, 1},
        {"ACA&", TextBorderStyle::OUTLINE, 1},
        {"ACC&", TextBorderStyle::OUTLINE, 1},
        {"BAB&", TextBorderStyle::OUTLINE, 1},
        {"BABC", TextBorderStyle::SHADOW, 2},
        {"CZ A", TextBorderStyle::SHADOW, 2},
        {"AZ C", TextBorderStyle::SHADOW, 2},
        {"C A\nBC", TextBorderStyle::SHADOW, 2},
        {"B A\nCB", TextBorderStyle::SHADOW, 2},
        {"B A\nCC", TextBorderStyle::SHADOW, 2},
        {"CCAZ&", TextBorderStyle::NONE, 1},
        {"AC\xC3\xA9"
         "B",
         TextBorderStyle::NONE, 1},
    };
    auto label = BitmapTextField::create(font, "");
    for (const auto& step : steps) {
        label->setBorderStyle(step.border, 0x000000, 1);
        label->setSize(step.size);
        label->setText(step.text);
        auto fresh = BitmapTextField::create(font, "");
        fresh->setBorderStyle(step.border, 0x000000, 1);
        fresh->setSize(step.size);
        fresh->setText(step.text);
        EXPECT_EQ(shown(*label), shown(*fresh)) << '"' << step.text << '"';
    }
}

TEST(BitmapTextReuse, ANewFontsCharactersAreTheOnesSwappedIn)
{
    // The same characters under other tile ids: A and B change places in the file.
    auto font = miniFont();
    ASSERT_TRUE(font);
    std::string xml = readFixture("mini.xml");
    const size_t a = xml.find("<char id=\"65\""), b = xml.find("<char id=\"66\""), end = xml.find("<char id=\"67\"");
    ASSERT_TRUE(a != std::string::npos && b != std::string::npos && end != std::string::npos);
    const std::string lineA = xml.substr(a, b - a), lineB = xml.substr(b, end - b);
    xml.replace(a, end - a, lineB + lineA);
    auto swapped = BitmapFont::fromAngelCode(font->image(), xml);
    ASSERT_TRUE(swapped);
    ASSERT_NE(swapped->glyph(U'A')->tileId, font->glyph(U'A')->tileId);

    auto label = BitmapTextField::create(font, "AB");
    label->setText("BA");
    label->setText("AB"); // both characters swapped in place under the first font
    label->setFont(swapped);
    for (const char* text : {"BA", "AB", "BB"}) {
        label->setText(text);
        EXPECT_EQ(shown(*label), shown(*BitmapTextField::create(swapped, text))) << '"' << text << '"';
    }
}
