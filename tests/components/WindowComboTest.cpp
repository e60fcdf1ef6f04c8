/*
 * Exercises windows and combo boxes through real pointer input on a headless stage, from layout
 * and dragging to opening, choosing and closing. A combo box has no list until its first opening;
 * items and selection given earlier are held as pending and applied then. The open list is a child
 * of the program's shared overlay and not of the box, so the fixture creates that overlay and the
 * tests check that it is emptied. Layout is settled in the draw pass, so tests run a frame before
 * they read positions or click on parts that have just changed.
 */
#include "WidgetStage.h"
#include "app/Builder.h"
#include "app/Main.h"
#include "components/ComboBox.h"
#include "components/WindowComponent.h"
#include "platform/events/MouseEvent.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace components;
using platform::events::Event;

namespace components {
// Failures show items by their text form.
inline void PrintTo(const ItemValue& item, std::ostream* out)
{
    *out << item.text();
}
} // namespace components

using platform::events::Listener;
using platform::events::MouseEvent;

namespace {

struct WindowComboTest : widgettest::WidgetStage {
    void SetUp() override
    {
        WidgetStage::SetUp();
        app::Main::overlay = platform::display::Sprite::create();
        // The overlay is static and belongs to the program, so each test gets a fresh one, added
        // after the base set-up has made the root.
        root->addChild(app::Main::overlay);
    }
    void TearDown() override
    {
        app::Main::overlay.reset();
        // The density is static too; without this a value of 2 from one test would move the lists
        // of the next.
        app::Builder::screenDensity = 1.0;
        WidgetStage::TearDown();
    }
    // Returns an index into the counters, to be read with seen(). The listener shares ownership of
    // its number, so it stays valid even if the dispatcher sends events after the fixture has
    // gone.
    int count(const std::string& type, platform::events::EventDispatcher& on)
    {
        auto n = std::make_shared<int>(0);
        on.addEventListener(type, Listener::function([n](Event&) { ++*n; }));
        counters.push_back(n);
        return int(counters.size()) - 1;
    }
    int seen(int counter) const { return *counters[size_t(counter)]; }
    std::vector<std::shared_ptr<int>> counters;
};

} // namespace

TEST_F(WindowComboTest, WindowLayoutAndNoTitle)
{
    auto w = WindowComponent::create(root.get(), 0, 0, std::string("Tools"));
    frame();
    EXPECT_EQ(w->get_width(), 10);
    EXPECT_EQ(w->get_height(), 10);
    // The content panel starts below the title bar, which is 20 high, even though the window is
    // still at its default height of 10.
    EXPECT_EQ(w->panel()->y(), 20);

    w->setSize(200, 100);
    w->set_hasCloseButton(true);
    frame();
    // The close button begins 14 before the right edge: 200 - 14 = 186. The grips end 2 before it
    // at 184, or 2 before the edge at 198 once the button is gone.
    EXPECT_EQ(w->closeButton()->x(), 186);
    EXPECT_NEAR(w->get_grips()->x() + w->get_grips()->width(), 184, 0.6);
    w->set_hasCloseButton(false);
    w->set_hasMinimizeButton(true);
    frame();
    // The title moves right to leave room for the minimise button on its left.
    EXPECT_EQ(w->titleLabel()->x(), 20);
    EXPECT_NEAR(w->get_grips()->x() + w->get_grips()->width(), 198, 0.6);

    auto child = platform::display::Sprite::create();
    // Ordinary children are passed on to the content clip; addRawChild puts a child on the window
    // itself, above the window's own parts.
    w->addChild(child);
    EXPECT_EQ(child->parent(), w->get_content().get());
    auto raw = platform::display::Sprite::create();
    w->addRawChild(raw);
    EXPECT_EQ(w->getChildIndex(raw.get()), w->numChildren() - 1);

    // Without a title: only the content panel; the title-bar operations change nothing and do not fail.
    auto bare = WindowComponent::create(root.get(), 0, 0, std::nullopt, 50, 60);
    bare->set_hasCloseButton(true);
    bare->set_hasMinimizeButton(true);
    bare->set_title(std::string("later"));
    bare->set_minimized(true);
    bare->set_minimized(false);
    frame();
    EXPECT_FALSE(bare->get_hasCloseButton());
    EXPECT_EQ(bare->get_titleBar(), nullptr);
    EXPECT_EQ(bare->numChildren(), 1);
    // The height is still 60 after a minimise and restore, so neither call touched a window that
    // has no title bar.
    EXPECT_EQ(bare->get_height(), 60);
}

TEST_F(WindowComboTest, WindowDragSelectAndMinimise)
{
    auto back = WindowComponent::create(root.get(), 0, 0, std::string("Back"), 200, 100);
    auto w = WindowComponent::create(root.get(), 100, 100, std::string("Front"), 200, 100);
    // Adding a child that is already there moves it to the top. The windows do not cover each
    // other's title bars: Back ends at y 100, where Front begins.
    root->addChild(back); // the other window on top
    int selects = count(Event::SELECT, *w);
    int resizes = count(Event::RESIZE, *w);
    frame();

    // With dragging off, a click on the title bar still sends SELECT, but the window keeps its
    // place and its depth.
    w->set_draggable(false);
    click(150, 110);
    EXPECT_EQ(seen(selects), 1);
    EXPECT_EQ(w->x(), 100);
    EXPECT_LT(root->getChildIndex(w.get()), root->getChildIndex(back.get()));

    w->set_draggable(true);
    moveTo(250, 110);
    press(250, 110);
    EXPECT_EQ(seen(selects), 2);
    EXPECT_GT(root->getChildIndex(w.get()), root->getChildIndex(back.get())) << "brought to the front";
    // The pointer moves by 50, 40 from where it was pressed, so the window goes from 100, 100 to
    // 150, 140.
    moveTo(300, 150);
    EXPECT_EQ(w->x(), 150);
    EXPECT_EQ(w->y(), 140);
    // The release comes far outside the window and without a motion event before it, so x stays at
    // 150. The move after it would drag the window if the release had been missed.
    release(600, 380);
    moveTo(10, 10);
    EXPECT_EQ(w->x(), 150) << "the release anywhere ended the drag";

    w->set_minimized(true);
    w->set_minimized(true);
    // The count expects one RESIZE from each call, including the second, which changes nothing.
    EXPECT_EQ(seen(resizes), 2);
    EXPECT_EQ(w->get_height(), 20);
    // Minimising takes the panel off the display list instead of hiding it, leaving the title
    // bar's height of 20.
    EXPECT_EQ(w->panel()->parent(), nullptr);
    w->set_minimized(false);
    EXPECT_EQ(w->get_height(), 100);

    w->set_hasMinimizeButton(true);
    frame();
    click(150 + 10, 140 + 10); // the arrow
    EXPECT_TRUE(w->get_minimized());
    EXPECT_EQ(w->minimizeButton()->rotation(), -90);

    int closes = count(Event::CLOSE, *w);
    w->set_hasCloseButton(true);
    frame();
    // The window now stands at 150, 140 and its close button at 186, 6 inside it; the extra 4
    // lands within the button. The window is still minimised, so this also shows that the title
    // bar keeps working.
    click(150 + 186 + 4, 140 + 6 + 4);
    EXPECT_EQ(seen(closes), 1);
}

TEST_F(WindowComboTest, ComboPendingValuesBeforeTheFirstOpening)
{
    auto box = ComboBox::create(root.get(), 10, 10);
    frame();
    // The label button ends at 81 and the drop-down button starts at 80, so the two overlap by one
    // pixel.
    EXPECT_EQ(box->labelButton()->get_width(), 81);
    EXPECT_EQ(box->dropDownButton()->x(), 80);
    EXPECT_EQ(box->dropDownButton()->get_label(), "+");
    // The setter returns the value it was given, while the stored one is held to at least 1.
    EXPECT_EQ(box->set_numVisibleItems(-3), -3);
    EXPECT_EQ(box->get_numVisibleItems(), 1);

    box->addItem("a");
    box->addItem("b");
    {
        testsupport::LogCapture log;
        // The index is not used while the list is missing: "c" is given position 0 but ends up
        // last, after "a" and "b".
        box->addItemAt("c", 0);
        EXPECT_TRUE(log.contains("ERROR - LIST IS NULL! add to pending item"));
    }
    box->addItem("d");
    box->removeItem("d");
    // Index 5 is past the end of the three pending items and changes nothing.
    box->removeItemAt(5);
    EXPECT_EQ(box->pendingItems(), (ItemList{"a", "b", "c"})) << "calls before the list exists act on pending items";
    EXPECT_EQ(box->list(), nullptr);

    box->set_selectedItem("b");
    EXPECT_EQ(box->labelButton()->get_label(), "b") << "a pending item shows at once";
    // Counting starts after the selection was set, so both events expected below come from the
    // opening click.
    int selects = count(Event::SELECT, *box);
    click(20, 15);
    ASSERT_NE(box->list(), nullptr);
    EXPECT_EQ(*box->list()->get_items(), (ItemList{"a", "b", "c"}));
    // The earlier limit of 1 is no longer in force: after the opening it equals the number of
    // items, 3.
    EXPECT_EQ(box->get_numVisibleItems(), 3);
    EXPECT_EQ(seen(selects), 2) << "the pending item applied at the opening";
    EXPECT_TRUE(box->isOpen());
    EXPECT_EQ(box->list()->parent(), app::Main::overlay.get());
    // The list sits under the box: the box is at 10, 10 and 20 high, so the list starts at 10, 30.
    EXPECT_EQ(box->list()->x(), 10);
    EXPECT_EQ(box->list()->y(), 30);
    EXPECT_EQ(box->dropDownButton()->get_label(), "-");
}

TEST_F(WindowComboTest, ComboPendingSelectionIsTheSelectionAfterTheFirstOpening)
{
    // A record is shown by its "label" entry, so its caption is "Second" while the selected item
    // remains the whole record.
    auto record = ItemValue::record({{"label", ItemValue("Second")}, {"id", ItemValue(7)}});
    struct Case {
        const char* what;
        ItemList given; // through the constructor
        ItemList pending; // through addItem before the list exists
        ItemValue item; // selectedItem before the first opening (null: by index)
        int index; // selectedIndex before the first opening (-1: by item)
        int expectIndex;
        const char* caption;
    } cases[] = {
        {"a pending string item", {}, {"a", "b", "c"}, "b", -1, 1, "b"},
        {"a record of the constructor's list", {"first", record}, {}, record, -1, 1, "Second"},
        {"a number item", {}, {1, 2.5, 3}, 2.5, -1, 1, "2.5"},
        {"by index", {}, {"a", "b", "c"}, nullptr, 2, 2, "c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty list is passed as null, so those boxes start without any items and depend on
        // the pending ones alone.
        auto items = c.given.empty() ? nullptr : std::make_shared<ItemList>(c.given);
        auto box = ComboBox::create(root.get(), 10, 10, "pick", items);
        for (const auto& item : c.pending) box->addItem(item);
        if (c.index >= 0)
            box->set_selectedIndex(c.index);
        else
            box->set_selectedItem(c.item);
        frame();
        click(20, 15);
        ASSERT_NE(box->list(), nullptr);
        EXPECT_EQ(box->get_selectedIndex(), c.expectIndex);
        // The selected item is compared with the entry held by the list at that index, so the
        // index and the item cannot drift apart unnoticed.
        const ItemList& held = *box->list()->get_items();
        ASSERT_LT(size_t(c.expectIndex), held.size());
        EXPECT_EQ(box->get_selectedItem(), held[size_t(c.expectIndex)]);
        // The case chosen by index carries a null item, which is not what the box should report.
        if (c.index < 0) {
            EXPECT_EQ(box->get_selectedItem(), c.item);
        }
        EXPECT_EQ(box->labelButton()->get_label(), c.caption);
        frame();
        EXPECT_EQ(box->labelButton()->get_label(), c.caption) << "kept through the next redraw";
        // Each case clicks at the same point, so the open list and its box have to leave the stage
        // before the next one.
        box->removeList();
        root->removeChild(box);
    }
}

TEST_F(WindowComboTest, ComboOpenChooseClose)
{
    struct Case {
        const char* what;
        ComboBoxOpenPosition position;
        double density;
        // Below: 100 + 20 = 120. Above: three rows of 32 make 96, so the list starts at 4. On the
        // dense screen both stage coordinates are divided by 2: 200 and 120 become 100 and 60.
        double listX, listY;
    } cases[] = {{"below", ComboBoxOpenPosition::BOTTOM, 1, 200, 120},
                 {"above", ComboBoxOpenPosition::TOP, 1, 200, 100 - 3 * 32},
                 {"dense screen", ComboBoxOpenPosition::BOTTOM, 2, 100, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::Builder::screenDensity = c.density;
        auto items = std::make_shared<ItemList>(ItemList{"one", "two", "three"});
        auto box = ComboBox::create(root.get(), 200, 100, "pick", items);
        box->set_openPosition(c.position);
        int selects = count(Event::SELECT, *box);
        int others = 0;
        frame();
        EXPECT_EQ(box->labelButton()->get_label(), "pick");
        click(210, 110);
        frame();
        EXPECT_TRUE(box->isOpen());
        EXPECT_EQ(box->list()->x(), c.listX);
        EXPECT_EQ(box->list()->y(), c.listY);
        // The dense case checks only the placement. It cleans up here because the jump skips the
        // removal at the end of the loop.
        if (c.density != 1) {
            box->removeList();
            root->removeChild(box);
            continue;
        }
        // A click on the label button closes it, once.
        click(210, 110);
        EXPECT_FALSE(box->isOpen());
        click(210, 110);
        EXPECT_TRUE(box->isOpen());
        // Choose the second row.
        click(c.listX + 20, c.listY + 32 + 10);
        // The click lands 10 into the second row: for the list below, 120 + 32 + 10 = 162. The
        // single SELECT also shows that the openings and closings before it sent none.
        EXPECT_FALSE(box->isOpen());
        EXPECT_EQ(seen(selects), 1);
        EXPECT_EQ(box->get_selectedItem().asString(), "two");
        EXPECT_EQ(box->labelButton()->get_label(), "two");
        // The list object is kept for the next opening and only taken out of the overlay.
        EXPECT_EQ(box->list()->parent(), nullptr);
        // The next unrelated click reaches every other stage listener.
        auto other = Listener::function([&](Event&) { ++others; });
        stage->addEventListener(MouseEvent::CLICK, other);
        click(600, 370);
        EXPECT_EQ(others, 1);
        // Open, then a click on empty stage closes and is stopped for the stage listeners after the box's.
        click(210, 110);
        int late = 0;
        auto after = Listener::function([&](Event&) { ++late; });
        // This listener is added while the box is open, so the box's own stage listener stands
        // ahead of it. Listeners of equal priority run in the order they were added, and the box
        // stops the event before this one is reached.
        stage->addEventListener(MouseEvent::CLICK, after);
        click(600, 370);
        EXPECT_FALSE(box->isOpen());
        EXPECT_EQ(late, 0);
        // Both listeners hold references to variables of this pass of the loop and must be removed
        // before those go out of scope, since the stage lives on into the next case.
        stage->removeEventListener(MouseEvent::CLICK, after);
        EXPECT_EQ(box->dropDownButton()->get_label(), "+");
        stage->removeEventListener(MouseEvent::CLICK, other);
        root->removeChild(box);
    }
}

TEST_F(WindowComboTest, ComboGoneLeavesNothingBehind)
{
    auto box = ComboBox::create(root.get(), 0, 0, "", std::make_shared<ItemList>(ItemList{"x"}));
    frame();
    click(5, 5);
    ASSERT_TRUE(box->isOpen());
    // The weak pointer watches the box without keeping it alive. Once the stage and the test let
    // go, and a draw pass has run, nothing else may still own it.
    std::weak_ptr<ComboBox> gone = box;
    root->removeChild(box);
    box.reset();
    frame();
    EXPECT_TRUE(gone.expired());
    // The list hangs in the overlay and not under the box, so removing the box from the root does
    // not by itself take it along.
    EXPECT_EQ(app::Main::overlay->numChildren(), 0) << "its list left the overlay";
    click(300, 300); // no listener reaches the destroyed box
}
