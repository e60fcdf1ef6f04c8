/*
 * Exercises game::Library as a store of entity classes filed by global layer, from insertion
 * through lookup and sorted listing to removal. The tests fill a fresh library with FakeClass
 * objects and read it back through the three layer lists, byId and byName. Refused inserts and
 * failed lookups are reported in the log, so the tests that expect them have a LogCapture alive
 * before the call.
 */
#include "game/Library.h"

#include "Fakes.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using gametest::FakeClass;

namespace {

std::vector<std::string> names(const std::vector<game::Library::ClassPtr>& list)
{
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c->get_name());
    return out;
}

} // namespace

TEST(Library, FilesEachClassInTheSetOfItsGlobalLayer)
{
    game::Library lib;
    auto fg = FakeClass::named(1, "Hero");
    auto bg = FakeClass::named(2, "Sky", 0);
    auto ui = FakeClass::named(3, "Score", 2);
    auto both = FakeClass::named(4, "Both", 0);
    // Both has layer 0 and the UI flag as well. It is expected in the background list and not in
    // the UI list, so the background layer wins.
    both->uiGlobalLayer = true;
    for (const auto& c : {fg, bg, ui, both}) lib.insert(c);

    EXPECT_EQ(names(lib.get_allFG()), std::vector<std::string>{"Hero"});
    // The extra parentheses are needed because the preprocessor would otherwise split the macro
    // arguments at the comma inside the braces.
    EXPECT_EQ(names(lib.get_allBG()), (std::vector<std::string>{"Both", "Sky"}));
    EXPECT_EQ(names(lib.get_allUI()), std::vector<std::string>{"Score"});
    EXPECT_EQ(lib.byId(2), bg);
    EXPECT_EQ(lib.byName("Score"), ui);
}

TEST(Library, RefusesClassesWithoutAStoredId)
{
    // Negative ids are refused like zero, with the same message about a zero id.
    for (int id : {0, -3}) {
        game::Library lib;
        testsupport::LogCapture log;
        lib.insert(FakeClass::named(id, "Unsaved"));
        EXPECT_TRUE(log.contains("refusing to insert library element with zero id:"));
        EXPECT_TRUE(lib.get_allFG().empty());
        EXPECT_EQ(lib.byName("Unsaved"), nullptr);
    }
}

TEST(Library, LookupsSearchForegroundThenBackgroundThenUI)
{
    game::Library lib;
    auto first = FakeClass::named(7, "First");
    auto replacement = FakeClass::named(7, "Replacement");
    auto ui = FakeClass::named(7, "UI twin", 2);
    lib.insert(first);
    lib.insert(ui);
    // This insert replaces First, which has the same id and layer. The UI class also has id 7 but
    // lies in another set, so it stays and is found once the foreground one is removed.
    lib.insert(replacement);
    EXPECT_EQ(lib.byId(7), replacement);
    EXPECT_EQ(names(lib.get_allFG()), std::vector<std::string>{"Replacement"});

    lib.remove(7);
    EXPECT_EQ(lib.byId(7), ui) << "remove takes the id out of the first set only";

    testsupport::LogCapture log;
    EXPECT_EQ(lib.byId(99), nullptr);
    EXPECT_EQ(lib.byName("replacement"), nullptr) << "names match exactly, letter case included";
    lib.remove(99);
    EXPECT_TRUE(log.hasMessage("Entity class not found in library - id:99"));
    EXPECT_TRUE(log.hasMessage("Entity class not found in library - name:replacement"));
    EXPECT_TRUE(log.hasMessage("Entity class not found in library for DELETE:99"));
}

TEST(Library, ListsAreSortedByNameWithTheirOwnLetterCaseRule)
{
    struct Case {
        std::vector<std::string> names;
        int layer;
        std::vector<std::string> expected;
    };
    // Foreground and background ignore letter case, so beta precedes Zeta. The UI list compares
    // character codes, where capital Z comes before small b.
    const Case cases[] = {
        {{"Zeta", "beta"}, 1, {"beta", "Zeta"}},
        {{"Zeta", "beta"}, 0, {"beta", "Zeta"}},
        {{"Zeta", "beta"}, 2, {"Zeta", "beta"}},
        {{"b", "Mid", "a", "alpha"}, 1, {"a", "alpha", "b", "Mid"}},
        {{}, 1, {}},
    };
    for (const auto& c : cases) {
        game::Library lib;
        int id = 1;
        for (const auto& n : c.names) lib.insert(FakeClass::named(id++, n, c.layer));
        auto list = c.layer == 0 ? lib.get_allBG() : c.layer == 2 ? lib.get_allUI() : lib.get_allFG();
        EXPECT_EQ(names(list), c.expected) << "layer " << c.layer;
    }

    // a and A compare equal: both come before b, in either order.
    game::Library lib;
    lib.insert(FakeClass::named(1, "b"));
    lib.insert(FakeClass::named(2, "A"));
    lib.insert(FakeClass::named(3, "a"));
    auto list = names(lib.get_allFG());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2], "b");
}

TEST(Library, TheSortedListBelongsToTheCaller)
{
    game::Library lib;
    lib.insert(FakeClass::named(1, "One"));
    auto list = lib.get_allFG();
    list.clear();
    EXPECT_EQ(lib.get_allFG().size(), 1u);
}

TEST(Library, RemoveAllReleasesEveryClassAndEmptiesTheSets)
{
    game::Library lib;
    auto fg = FakeClass::named(1, "Hero");
    auto bg = FakeClass::named(2, "Sky", 0);
    auto ui = FakeClass::named(3, "Score", 2);
    for (const auto& c : {fg, bg, ui}) lib.insert(c);
    lib.removeAll();
    // The test's own pointers keep the classes alive, so their cleanup counts can still be read
    // after the library has let go of them.
    for (const auto& c : {fg, bg, ui}) EXPECT_EQ(c->cleanups, 1);
    EXPECT_EQ(lib.byId(1), nullptr);
    EXPECT_EQ(lib.byName("Sky"), nullptr);
    EXPECT_TRUE(lib.get_allFG().empty());
    EXPECT_TRUE(lib.get_allBG().empty());
    EXPECT_TRUE(lib.get_allUI().empty());
}
