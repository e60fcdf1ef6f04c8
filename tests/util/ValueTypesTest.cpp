/*
 * Checks small value types by tracing known inputs to exact results: an object pool, a
 * fixed-capacity ring, a colour packed into 32 bits, and the font tables and settings. The pool
 * and ring are built fresh in each test, but the settings and font tables are static, so their
 * checks depend on what else has run in the process.
 */
#include "util/Color.h"
#include "util/Pool.h"
#include "util/Ring.h"

#include <gtest/gtest.h>

#include <memory>

using namespace util;

TEST(Pool, StackOrderAndAllocationCount)
{
    int made = 0;
    // The factory numbers its objects, so the three made up front come back last first as 3, 2, 1.
    // The total counts only what is made later, on an empty pool: it is still 0 here and becomes 1
    // with object 4.
    Pool<int> pool([&] { return ++made; }, 3);
    EXPECT_EQ(pool.getObject(), 3);
    EXPECT_EQ(pool.getObject(), 2);
    EXPECT_EQ(pool.getObject(), 1);
    EXPECT_EQ(pool.totalAllocated, 0);
    EXPECT_EQ(pool.getObject(), 4);
    EXPECT_EQ(pool.totalAllocated, 1);
    // There is no duplicate check: an object released twice is handed out twice.
    pool.releaseObject(9);
    pool.releaseObject(9);
    EXPECT_EQ(pool.getObject(), 9);
    EXPECT_EQ(pool.getObject(), 9);

    // A zero or negative count makes nothing up front, and the pool still takes and creates
    // objects on demand.
    for (int count : {0, -5}) {
        Pool<int> empty([] { return 1; }, count);
        EXPECT_TRUE(empty.objects.empty());
        empty.releaseObject(2);
        EXPECT_EQ(empty.getObject(), 2);
        EXPECT_EQ(empty.getObject(), 1);
    }
}

TEST(Ring, PushShiftPopAndOverwrite)
{
    Ring<int> r(3);
    EXPECT_EQ(r.toString(), "[i: 0, start: 0, len: 0, left: 0]");
    // An empty ring returns the default value, so for int an empty result looks the same as a
    // stored 0.
    EXPECT_EQ(r.shift(), 0);
    EXPECT_EQ(r.pop(), 0);
    // The fourth push into three places overwrites the oldest value, leaving 2, 3, 4.
    for (int v : {1, 2, 3, 4}) r.push(v);
    EXPECT_EQ(r.get_len(), 3);
    EXPECT_EQ(r.shift(), 2);
    EXPECT_EQ(r.shift(), 3);
    EXPECT_EQ(r.shift(), 4);
    EXPECT_EQ(r.shift(), 0);

    Ring<int> s(3);
    for (int v : {1, 2, 3}) s.push(v);
    // Pop takes the newest value and shift the oldest, leaving 2 between them.
    EXPECT_EQ(s.pop(), 3);
    EXPECT_EQ(s.shift(), 1);

    Ring<int> seven(3);
    for (int v = 1; v <= 7; ++v) seven.push(v);
    EXPECT_EQ(seven.get_len(), 3);
    EXPECT_EQ(seven.shift(), 5);
    EXPECT_EQ(seven.shift(), 6);
    EXPECT_EQ(seven.shift(), 7);
    seven.reset();
    EXPECT_EQ(seven.get_len(), 0);
    EXPECT_EQ(seven.get_cap(), 3);

    // With no capacity a push is dropped, rather than failing on a place that does not exist.
    Ring<int> none(0);
    none.push(1);
    EXPECT_EQ(none.get_len(), 0);
    EXPECT_EQ(none.shift(), 0);
}

TEST(Ring, RemoveKeepsOrder)
{
    // Rows with more than three pushes test removal after old values were overwritten: 1 to 5
    // leaves 3, 4, 5, and removing 4 must give 3, 5. Removing the absent 9 changes nothing.
    struct Case {
        std::vector<int> pushed;
        int removed;
        std::vector<int> left;
    } cases[] = {
        {{1, 2, 3}, 1, {2, 3}},          {{1, 2, 3}, 2, {1, 3}},       {{1, 2, 3}, 3, {1, 2}},
        {{1, 2, 3}, 9, {1, 2, 3}},       {{1, 2, 3, 4, 5}, 4, {3, 5}}, {{1, 2, 3, 4}, 3, {2, 4}},
        {{1, 2, 3, 4, 5, 6}, 6, {4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        Ring<int> r(3);
        for (int v : c.pushed) r.push(v);
        r.remove(c.removed);
        std::vector<int> out;
        while (r.get_len() > 0) out.push_back(r.shift());
        EXPECT_EQ(out, c.left);
    }
    Ring<std::shared_ptr<int>> refs(2);
    // Both point to an equal 1, so a comparison by value would remove a, the older one, instead of
    // b.
    auto a = std::make_shared<int>(1), b = std::make_shared<int>(1);
    refs.push(a);
    refs.push(b);
    refs.remove(b); // identity, not value
    EXPECT_EQ(refs.shift(), a);
    EXPECT_EQ(refs.shift(), nullptr);
}

TEST(Color, ChannelsAndText)
{
    EXPECT_EQ(Color::fromString("0xFF00FF00"), Color::GREEN);
    Color red = Color::fromString("0xff0000");
    // Six hex digits leave the top byte at 0, so such a colour has zero alpha.
    EXPECT_EQ(red.get_ai(), 0);
    EXPECT_EQ(red.get_ri(), 255);
    // Text without 0x is read as a signed decimal: leading spaces and a plus are accepted,
    // trailing letters ignored, and values out of range stop at the 32-bit limits. Text with no
    // leading number gives 0, "#FFFFFF" included.
    struct Case {
        const char* text;
        uint32_t value;
    } texts[] = {{"16711680", 0x00FF0000},
                 {"-1", 0xFFFFFFFF},
                 {"#FFFFFF", 0},
                 {"abc", 0},
                 {"  +42xyz", 42},
                 {"0x1FFFFFFFF", 0xFFFFFFFF},
                 {"99999999999", 0x7FFFFFFF},
                 {"-99999999999", 0x80000000},
                 {"0x", 0}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(Color::fromString(t.text).value(), t.value);
    }
    EXPECT_EQ(Color::fromString(nullptr).value(), 0u);

    Color f = Color::fromARGBf(1.0, 0.5, 0.0, 1.0);
    EXPECT_EQ(f.get_ai(), 255);
    // 0.5 * 255 is 127.5, and the fraction is cut off, not rounded.
    EXPECT_EQ(f.get_ri(), 127);
    EXPECT_EQ(f.get_bi(), 255);
    // Channels are not masked: 256 shifted into the red position carries into alpha, giving alpha
    // 1 and red 0.
    Color spill = Color::fromARGBi(0, 256, 0, 0);
    EXPECT_EQ(spill.value(), 0x01000000u);
    EXPECT_EQ(spill.get_ri(), 0);
    EXPECT_DOUBLE_EQ(Color::RED.get_rf(), 1.0);
    Color w = Color::WHITE;
    w.set_ai(0);
    EXPECT_EQ(w.value(), 0x00FFFFFFu);
    Color g = Color::WHITE;
    g.set_gf(0.0);
    EXPECT_EQ(g.value(), 0xFFFF00FFu);
    // Reading red as a fraction and writing it back must restore each byte value; since fractions
    // are cut off, a product just under v would come out as v - 1.
    for (int v = 0; v < 256; ++v) {
        Color c = Color::fromARGBi(v, v, 255 - v, v);
        c.set_rf(c.get_rf());
        ASSERT_EQ(c.value(), Color::fromARGBi(v, v, 255 - v, v).value()) << v;
    }
}

#include "util/Settings.h"
#include "util/UI.h"

TEST(UI, FontTablesAndPickerOrder)
{
    auto items = UI::fontPickerItems();
    ASSERT_EQ(items.size(), 89u);
    EXPECT_EQ(items.front(), "zombie");
    EXPECT_EQ(items[50], "04b09");
    EXPECT_EQ(items[51], "woodennickel");
    EXPECT_EQ(items.back(), "acidic");
    EXPECT_EQ(UI::FONTS[32], "titan");
    EXPECT_EQ(UI::FONTS[33], "sensei");
    EXPECT_TRUE(UI::isKnownFont("DDIN"));
    EXPECT_FALSE(UI::isKnownFont("../../etc/passwd"));
    EXPECT_FALSE(UI::isKnownFont("ddin"));
    // Holds only while nothing earlier in the process has changed this static setting.
    EXPECT_EQ(Settings::drawGridSize, -1);

    std::string apple = "apple", Banana = "Banana", cherry = "cherry";
    // Case is ignored: by character code "Banana" would come before "apple".
    EXPECT_TRUE(UI::entityNameLess(&apple, &Banana));
    EXPECT_TRUE(UI::entityNameLess(&Banana, &cherry));
    EXPECT_TRUE(UI::entityNameLess(nullptr, &apple)) << "no name sorts as the empty name";
    EXPECT_FALSE(UI::entityNameLess(&apple, nullptr));
}

TEST(Settings, AvailableFontsAreTheSystemsOwnOnly)
{
    // Registered before the list is fetched, so that the loop below can show that a font added at
    // run time stays out of it. The test needs this font file on the machine.
    auto registered = platform::text::Font::registerFont("/usr/share/fonts/truetype/opendin/OSP-DIN.ttf");
    ASSERT_NE(registered, nullptr);
    auto fonts = Settings::get_availableFonts();
    EXPECT_FALSE(fonts.empty()) << "the test machine has DejaVu installed";
    for (const auto& f : fonts) EXPECT_NE(f->fontName(), registered->fontName());
}
