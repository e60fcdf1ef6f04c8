// The editor's pickers over the first level of a loaded game: the class picker and its preselection, the
// entity picker that follows it, the readers of both selections and the font picker.
#include "GameFixture.h"
#include "components/ComboBox.h"
#include "util/UI.h"

#include <tuple>

using namespace gametest;
using components::ComboBox;
using util::UI;

namespace {

// Loads a level whose entities belong to foreground, background and UI classes, and gives the
// pickers a parent sprite on the stage. The helpers read a picker's items and selection as plain
// strings and imitate a user's choice.
class Pickers : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        packaged();
        using Filed = std::tuple<int, const char*, int>;
        for (auto [id, name, layer] :
             {Filed{11, "rock", 1}, Filed{12, "Bush", 1}, Filed{13, "Ground", 0}, Filed{21, "Score", 2}})
            world->library.insert(FakeClass::named(id, name, layer));
        // Names in mixed case, a null name and one entity that is really named "no name".
        JsonValue records = entityList({named(101, 11, "pebble"), named(102, 11, "Boulder"), named(103, 11, nullptr),
                                        named(104, 11, "no name"), named(105, 12, "shrub"), named(106, 13, "dirt"),
                                        named(107, 21, "points")});
        // The level's entity answer is put in place before the level is created and made current,
        // and the tests start only once the level reports itself loaded.
        reply("entity", 40, "for_level", records);
        JsonValue level = {{"id", 40}, {"name", "First"}};
        world->set_level(game::Level::create(&level));
        ASSERT_TRUE(stepUntil([&] { return current()->get_loaded(); }));
        parent = platform::display::Sprite::create();
        stage->addChild(parent);
    }
    // Builds an entity record in column id % 10 of row 1, so 104 stands in column 4. A null name
    // is stored as a JSON null, not as an empty string.
    static JsonValue named(int id, int classId, const char* name)
    {
        JsonValue r = entityRecord(id, classId, id % 10, 1);
        r["name"] = name ? JsonValue(name) : JsonValue();
        return r;
    }
    // A box without a list yet keeps its items as pending, so they are read from there until the
    // list exists.
    static std::vector<std::string> items(const ComboBox& box)
    {
        const auto& list = box.list() ? *box.get_items() : box.pendingItems();
        std::vector<std::string> out;
        for (const auto& item : list) out.push_back(item.asString());
        return out;
    }
    // Any selection that isn't a string, including no selection, reads as "(none)".
    static std::string selected(const ComboBox& box)
    {
        auto item = box.get_selectedItem();
        return item.isString() ? item.asString() : "(none)";
    }
    // Sets the item and then sends SELECT, the event on which the tests expect a dependent entity
    // picker to be refilled.
    static void choose(const std::shared_ptr<ComboBox>& box, const std::string& item)
    {
        box->set_selectedItem(item);
        platform::events::Event select(platform::events::Event::SELECT);
        box->dispatchEvent(select);
    }

    platform::display::SpritePtr parent;
};

} // namespace

TEST_F(Pickers, ClassAndEntityPickersOnTheFirstLevel)
{
    // Ground is missing because it is a background class. The foreground and UI classes share one
    // list sorted without regard to case, which puts rock between Bush and Score.
    const std::vector<std::string> classes = {"Bush", "rock", "Score"};
    struct Case {
        const char* name;
        int entityId, classId;
        const char* label;
        std::vector<std::string> items;
        std::string selected;
        int classRead;
    };
    // An entity id preselects the class of that entity: 102 is a rock, so the picker shows rock
    // and reads back 11. When both ids are given the class id decides, so 107 with class 11 gives
    // rock and not Score.
    const Case cases[] = {
        {"no ids preselect nothing", -1, -1, "Select Type", classes, "(none)", 0},
        {"Any Type is offered first", -1, -1, "Any Type", {"Any Type", "Bush", "rock", "Score"}, "(none)", 0},
        {"by class id", -1, 12, "Select Type", classes, "Bush", 12},
        {"by a game entity", 102, -1, "Select Type", classes, "rock", 11},
        {"by a UI entity", 107, -1, "Select Type", classes, "Score", 21},
        {"a background entity is not offered", 106, -1, "Select Type", classes, "(none)", 0},
        {"a class id wins over the entity", 107, 11, "Select Type", classes, "rock", 11},
        {"a background class is never offered", -1, 13, "Any Type", {"Any Type", "Bush", "rock", "Score"}, "(none)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picker = UI::buildEntityClassPicker(parent.get(), c.entityId, c.classId, c.label);
        EXPECT_EQ(picker->parent(), parent.get());
        EXPECT_EQ(picker->get_defaultLabel(), c.label);
        EXPECT_EQ(items(*picker), c.items);
        EXPECT_EQ(selected(*picker), c.selected);
        EXPECT_EQ(UI::extractSelectedClassId(*picker), c.classRead);
    }
    // Choosing "Any Type" explicitly reads as 0, the same as having nothing selected.
    auto any = UI::buildEntityClassPicker(parent.get(), -1, -1, "Any Type");
    any->set_selectedItem("Any Type");
    EXPECT_EQ(UI::extractSelectedClassId(*any), 0);

    // The entity picker offers the selected class's entities sorted by name ignoring case.
    const std::vector<std::string> rocks = {"no name", "Boulder", "no name", "pebble"};
    struct EntityCase {
        const char* name;
        bool showAny;
        int classId, selectedId;
        std::vector<std::string> items;
        std::string selected;
        bool enabled;
        int entityRead;
    };
    // An entity with a null name is shown as "no name" but sorts ahead of the named ones, hence
    // entity 103 before Boulder and entity 104 after it. The picker is enabled when the wanted id
    // is found: 105 is a shrub and not a rock, so it stays disabled, while 103 is found and
    // enables it although no item gets selected. With "Any Object" on offer, id 0 selects that
    // item and -1 selects nothing.
    const EntityCase entityCases[] = {
        {"an id not among the class's entities", false, 11, 105, rocks, "(none)", false, 0},
        {"a named entity", false, 11, 101, rocks, "pebble", true, 101},
        {"an entity without a name", false, 11, 103, rocks, "(none)", true, 0},
        {"Any Object with id 0",
         true,
         11,
         0,
         {"Any Object", "no name", "Boulder", "no name", "pebble"},
         "Any Object",
         true,
         0},
        {"Any Object without a selection",
         true,
         11,
         -1,
         {"Any Object", "no name", "Boulder", "no name", "pebble"},
         "(none)",
         false,
         0},
        {"no class selected offers no entity", true, -1, -1, {"Any Object"}, "(none)", false, 0},
        {"a UI class", false, 21, 107, {"points"}, "points", true, 107},
    };
    for (const auto& c : entityCases) {
        SCOPED_TRACE(c.name);
        // The class picker has to come first, since the entity picker takes its class, and also
        // its parent sprite, from it.
        auto classPicker = UI::buildEntityClassPicker(parent.get(), -1, c.classId);
        auto picker = UI::buildEntityPicker(c.showAny, classPicker, c.selectedId);
        EXPECT_EQ(picker->parent(), parent.get());
        EXPECT_EQ(picker->get_defaultLabel(), c.showAny ? "Any Object" : "Select Object");
        EXPECT_EQ(items(*picker), c.items);
        EXPECT_EQ(selected(*picker), c.selected);
        EXPECT_EQ(picker->get_enabled(), c.enabled);
        EXPECT_EQ(UI::extractSelectedEntityId(*picker), c.entityRead);
    }

    // "no name" reads back as the entity really named so; a null-named entity is never found.
    auto classPicker = UI::buildEntityClassPicker(parent.get(), -1, 11);
    // Starts on pebble, so the read below can give 104 only if it follows the newly selected text
    // and not the id passed here.
    auto picker = UI::buildEntityPicker(false, classPicker, 101);
    picker->set_selectedItem("no name");
    EXPECT_EQ(UI::extractSelectedEntityId(*picker), 104);

    // Every choice of class refills the entity picker and enables it, also for a class without entities.
    choose(classPicker, "Bush");
    EXPECT_EQ(items(*picker), std::vector<std::string>{"shrub"});
    EXPECT_EQ(selected(*picker), "(none)");
    EXPECT_TRUE(picker->get_enabled());
    // The class is inserted before the next class picker is built, so that picker can offer it.
    world->library.insert(FakeClass::named(14, "Empty", 1));
    auto withEmpty = UI::buildEntityClassPicker(parent.get(), -1, 11);
    // Entity 105 is not a rock, so this picker starts disabled and the change after the choice can
    // be seen.
    auto emptyPicker = UI::buildEntityPicker(true, withEmpty, 105);
    EXPECT_FALSE(emptyPicker->get_enabled());
    choose(withEmpty, "Empty");
    EXPECT_EQ(items(*emptyPicker), std::vector<std::string>{"Any Object"});
    EXPECT_TRUE(emptyPicker->get_enabled());
    // A dropped entity picker is no longer refilled; the class picker keeps working.
    emptyPicker.reset();
    choose(withEmpty, "rock");
    EXPECT_EQ(UI::extractSelectedClassId(*withEmpty), 11);
}

// The two font tables follow each other, each in reverse order. Items 0 to 50 are the first
// table's 51 fonts from zombie down to 04b09, and items 51 to 88 are the second's 38 from
// woodennickel down to acidic, 89 in all.
TEST_F(Pickers, FontPickerOffersBothTablesReversed)
{
    std::string chosen = "oduda";
    auto picker = UI::buildFontPicker(parent.get(), &chosen);
    EXPECT_EQ(picker->get_defaultLabel(), "Select Font");
    auto all = items(*picker);
    ASSERT_EQ(all.size(), 89u);
    EXPECT_EQ(all[0], "zombie");
    EXPECT_EQ(all[50], "04b09");
    EXPECT_EQ(all[51], "woodennickel");
    EXPECT_EQ(all[88], "acidic");
    EXPECT_EQ(selected(*picker), "oduda");
    // A null pointer for the chosen font is allowed and leaves the picker without a selection.
    EXPECT_EQ(selected(*UI::buildFontPicker(parent.get(), nullptr)), "(none)");
}
