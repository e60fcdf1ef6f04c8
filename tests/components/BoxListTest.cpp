/*
 * Puts columns, rows and scrolling lists on a stage and checks positions, sizes, selection and
 * events, mostly after a frame has run the queued draws. Boxes place children from their sizes
 * with a gap of 5 and announce "resize", which lets a box inside another trigger the outer layout.
 * A list shows a window of its items through a few recycled row objects: the scrollbar value is
 * the index of the first item shown, and row i displays item value + i. Changing the scrollbar
 * from code is followed by fillItems or a frame before rows are read. Pointer tests use stage
 * coordinates, with rows 32 pixels high.
 */
#include "WidgetStage.h"
#include "components/HBox.h"
#include "components/List.h"
#include "components/VBox.h"
#include "platform/display/Graphics.h"
#include "platform/events/MouseEvent.h"
#include "platform/runtime/Error.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace components;
using platform::events::Event;
using platform::events::Listener;

namespace {

struct Block : Component {
    Block(double w, double h) : Component(w, h) { }
};

// Made without a parent, so the test controls when the block joins a box and how many layouts that
// causes.
std::shared_ptr<Block> block(double w, double h)
{
    return Component::make<Block>(nullptr, 0, 0, w, h);
}

// The array is shared: a list built on it edits this same object, which the item tests rely on.
ItemListPtr numbered(int n)
{
    auto items = std::make_shared<ItemList>();
    for (int i = 0; i < n; ++i) items->push_back("item " + std::to_string(i));
    return items;
}

struct BoxListTest : widgettest::WidgetStage {
    int selects = 0;
    // Counts into the fixture's `selects`, so tests with several lists, or with setup that
    // selects, reset the count before the part they measure.
    Listener counter = Listener::function([this](Event&) { ++selects; });

    // `i` is the position on screen, not the item index; the two differ by the scrollbar value.
    // The result is null if the child is not a ListItem.
    static ListItemPtr row(const List& list, int i)
    {
        return std::dynamic_pointer_cast<ListItem>(list.itemHolder()->getChildAt(i));
    }
};

} // namespace

TEST_F(BoxListTest, ColumnStacksVisibleChildrenAndAligns)
{
    struct Case {
        const char* what;
        bool hideMiddle;
        std::string alignment;
        double y0, y1, y2, height, x1;
    } cases[] = {
        {"plain", false, VBox::NONE, 0, 25, 60, 70, 7},
        {"hidden child takes no room", true, VBox::NONE, 0, 25, 25, 40, 7},
        {"centre", false, VBox::CENTER, 0, 25, 60, 70, 30},
        {"right", false, VBox::RIGHT, 0, 25, 60, 70, 60},
        {"not a column value", false, HBox::MIDDLE, 0, 25, 60, 70, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto box = VBox::create(root.get());
        auto a = block(100, 20), b = block(40, 30), d = block(10, 10);
        // An x of its own shows that NONE, or a value meant for rows, leaves the child where it
        // was.
        b->set_x(7);
        box->addChild(a);
        box->addChild(b);
        box->addChild(d);
        b->setVisible(!c.hideMiddle);
        box->set_alignment(c.alignment);
        frame();
        EXPECT_EQ(a->y(), c.y0);
        EXPECT_EQ(b->y(), c.y1);
        EXPECT_EQ(d->y(), c.y2);
        EXPECT_EQ(box->get_height(), c.height);
        EXPECT_EQ(box->get_width(), 100);
        EXPECT_EQ(b->x(), c.x1);
    }
    auto empty = VBox::create(root.get());
    frame();
    EXPECT_EQ(empty->get_height(), -5) << "an empty column is minus one spacing high";
}

TEST_F(BoxListTest, RowLaysOutAnnouncesAndRelaysOnChildResize)
{
    auto row = HBox::create(root.get());
    int resizes = 0;
    row->addEventListener(Event::RESIZE, Listener::function([&](Event&) { ++resizes; }));
    auto a = block(20, 20), b = block(30, 32), hidden = block(50, 5);
    row->addChild(a);
    EXPECT_EQ(resizes, 2) << "addChild lays out twice";
    resizes = 0;
    row->addChildAt(b, 1);
    EXPECT_EQ(resizes, 1);
    hidden->set_x(99);
    hidden->setVisible(false);
    row->addChild(hidden);
    row->set_alignment(HBox::BOTTOM);
    frame();
    EXPECT_EQ(b->x(), 25);
    EXPECT_EQ(hidden->x(), 99) << "a hidden child keeps its place";
    EXPECT_EQ(row->get_width(), 20 + 30 + 2 * 5) << "but still counts for one gap";
    // Bottom alignment uses the tallest block: 32 - 20 = 12.
    EXPECT_EQ(a->y(), 12);
    // The row has three children, so index 9 is out of range and throws, whereas removeChildAt
    // further down returns null for a missing index.
    EXPECT_THROW(row->addChildAt(block(1, 1), 9), platform::runtime::Error);

    // A row inside a column: its "resize" makes the column lay out again at the next pass.
    auto column = VBox::create(root.get());
    auto inner = HBox::create(nullptr);
    auto below = block(10, 10);
    column->addChild(inner);
    column->addChild(below);
    inner->addChild(block(10, 40));
    // The inner row grows to 40 high after both children are in the column, so `below` can only
    // reach 40 + 5 = 45 if the column lays out again.
    frame();
    EXPECT_EQ(below->y(), 45);
    EXPECT_EQ(row->removeChildAt(17), nullptr) << "no child there: nothing removed";
    row->removeChild(a);
    frame();
    EXPECT_EQ(b->x(), 0);
}

TEST_F(BoxListTest, ListSizesItselfToItsItems)
{
    struct Case {
        int items;
        int width;
        double height;
        int rows;
        double maximum;
        int page;
        double thumb;
    } cases[] = {{0, 0, 32, 1, 0, 1, 1.0}, {5, 150, 160, 5, 0, 5, 1.0}, {20, 150, 300, 10, 11, 9, 0.46875}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        auto list = List::create(root.get(), 0, 0, c.items ? numbered(c.items) : nullptr, c.width);
        frame();
        EXPECT_EQ(list->get_width(), c.width ? c.width : 100);
        EXPECT_EQ(list->get_height(), c.height);
        EXPECT_EQ(list->itemHolder()->numChildren(), c.rows);
        EXPECT_EQ(list->scrollbar()->get_maximum(), c.maximum);
        EXPECT_EQ(list->scrollbar()->get_pageSize(), c.page);
        EXPECT_DOUBLE_EQ(list->scrollbar()->slider()->get_thumbPercent(), c.thumb);
        root->removeChild(list);
    }
}

TEST_F(BoxListTest, ScrollingRecyclesRowsAndFollowsTheSelection)
{
    auto list = List::create(root.get(), 0, 0, numbered(20), 150);
    frame();
    std::vector<ListItem*> rows;
    for (int i = 0; i < 10; ++i) rows.push_back(row(*list, i).get());
    // At the maximum of 11, row 8 shows item 19, the last; row 9 would be item 20 and is blank.
    list->scrollbar()->set_value(11);
    list->fillItems();
    EXPECT_EQ(row(*list, 0)->get_data().asString(), "item 11");
    EXPECT_EQ(row(*list, 8)->get_data().asString(), "item 19");
    EXPECT_EQ(row(*list, 9)->get_data().asString(), "") << "past the last item a row is blank";
    for (int i = 0; i < 10; ++i) EXPECT_EQ(row(*list, i).get(), rows[size_t(i)]) << "the same rows, other items";

    struct Case {
        double start;
        int selected;
        double after;
    } cases[] = {{0, 15, 6}, {0, 10, 0}, {6, 2, 6}, {4, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        list->scrollbar()->set_value(c.start);
        list->set_selectedIndex(c.selected);
        frame();
        EXPECT_EQ(list->scrollbar()->get_value(), c.after);
    }

    // The wheel: 3 per notch, a twentieth of that per event; a positive delta goes towards the first item.
    testsupport::LogCapture log;
    list->scrollbar()->set_value(4);
    moveTo(20, 20);
    wheel(1);
    EXPECT_NEAR(list->scrollbar()->get_value(), 3.85, 1e-9);
    EXPECT_TRUE(log.contains("wheel delta:0.15"));
    // Eight notches in all bring the value to 4 - 8 * 0.15 = 2.8. Row 0 then shows item 2, so the
    // fraction is cut off, not rounded.
    for (int i = 0; i < 7; ++i) wheel(1);
    EXPECT_EQ(row(*list, 0)->get_data().asString(), "item 2");
}

TEST_F(BoxListTest, ClickSelectsOnceAndStopsTheClick)
{
    auto list = List::create(root.get(), 0, 0, numbered(20), 150);
    list->addEventListener(Event::SELECT, counter);
    int stageClicks = 0;
    stage->addEventListener(platform::events::MouseEvent::CLICK, Listener::function([&](Event&) { ++stageClicks; }));
    frame();
    list->scrollbar()->set_value(4);
    list->fillItems();
    // y = 74 falls in row 2, which covers 64 to 96; with the value at 4 that is item 6.
    click(40, 2 * 32 + 10);
    EXPECT_EQ(list->get_selectedIndex(), 6);
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(stageClicks, 0) << "the row's click reaches no other listener";
    for (int i = 0; i < 10; ++i) EXPECT_EQ(row(*list, i)->get_selected(), i == 2);

    // A blank row past the last item: nothing changes and nothing is sent.
    auto few = List::create(root.get(), 200, 0, numbered(2), 100, 100);
    few->addEventListener(Event::SELECT, counter);
    few->setSize(100, 100);
    few->dispatchEvent(*std::make_shared<Event>(Event::RESIZE));
    frame();
    few->set_height(100);
    few->scrollbar()->set_value(0);
    frame();
    selects = 0;
    few->set_selectedIndex(1);
    selects = 0;
    // Two items give two rows; scroll them so the second row shows nothing.
    few->scrollbar()->set_minimum(0);
    few->scrollbar()->set_maximum(1);
    // Normally two items leave nothing to scroll. With the range forced to 1, row 0 shows item 1
    // and row 1 points past the end.
    few->scrollbar()->set_value(1);
    few->fillItems();
    EXPECT_EQ(row(*few, 1)->get_data().asString(), "");
    click(220, 32 + 10);
    EXPECT_EQ(few->get_selectedIndex(), 1);
    EXPECT_EQ(selects, 0);
}

TEST_F(BoxListTest, ItemOperationsAndSelectionSetters)
{
    auto mine = numbered(3);
    auto list = List::create(root.get(), 0, 0, mine);
    list->addEventListener(Event::SELECT, counter);
    list->addItem("extra");
    EXPECT_EQ(mine->size(), 4u) << "the list keeps the caller's array";
    // Positions outside the array are clamped: 99 appends and -2 inserts at the front. The array
    // is now first, item 0, item 1, item 2, extra, last.
    list->addItemAt("last", 99);
    list->addItemAt("first", -2);
    EXPECT_EQ(mine->front().asString(), "first");
    EXPECT_EQ(mine->back().asString(), "last");
    {
        testsupport::LogCapture quiet;
        frame();
        list->removeItemAt(-1);
        list->removeItemAt(int(mine->size()));
        EXPECT_EQ(Component::queuedCount(), 0u) << "an index outside the items queues nothing";
    }
    list->set_selectedIndex(2);
    list->removeItemAt(0);
    // The selection is an index and does not follow its item: 2 meant "item 1" before the removal
    // and means "item 2" after it.
    EXPECT_EQ(list->get_selectedIndex(), 2);
    selects = 0;
    // An index past the end clears the selection, and that still sends one select.
    list->set_selectedIndex(50);
    EXPECT_EQ(list->get_selectedIndex(), -1);
    EXPECT_EQ(selects, 1);
    list->set_selectedItem("not there");
    EXPECT_EQ(selects, 3) << "selectedItem sends select twice";
    list->set_selectedItem("extra");
    EXPECT_EQ(list->get_selectedItem().asString(), "extra");
    list->removeAll();
    frame();
    // Three items, three added and one removed make five. The list goes on with another array, so
    // later additions no longer reach `mine`.
    EXPECT_EQ(mine->size(), 5u) << "removeAll leaves the caller's array alone";
    EXPECT_EQ(list->get_height(), 32);
    EXPECT_EQ(list->get_selectedIndex(), -1);

    // Captions: strings, records with a string label, other records, numbers.
    auto rec = ItemValue::record({{"label", "Door"}, {"id", 4}});
    auto numLabel = ItemValue::record({{"label", 7}});
    struct Case {
        ItemValue item;
        std::string caption;
    } cases[] = {{"plain", "plain"}, {rec, "Door"}, {numLabel, "{label: 7}"}, {7, "7"}};
    for (const auto& c : cases) {
        list->addItem(c.item);
        frame();
        EXPECT_EQ(row(*list, 0)->label()->get_text(), c.caption);
        list->removeAll();
    }
    EXPECT_FALSE(rec.equals(ItemValue::record({{"label", "Door"}, {"id", 4}}))) << "records by identity";
}

TEST_F(BoxListTest, AlternateRowsFollowItemIndex)
{
    auto list = List::create(root.get(), 0, 0, numbered(20));
    list->set_alternateRows(true);
    list->set_alternateColor(0x123456);
    frame();
    // Scrolled by one, row 0 shows item 1. Its odd index earns it the alternate colour, so the
    // stripes move with the items.
    list->scrollbar()->set_value(1);
    list->fillItems();
    EXPECT_EQ(row(*list, 0)->get_defaultColor(), 0x123456u);
    EXPECT_EQ(row(*list, 1)->get_defaultColor(), list->get_defaultColor());
}

TEST_F(BoxListTest, MissingRowsAreLoggedUntilRowsAreBuiltAgain)
{
    auto list = List::create(root.get(), 0, 0, numbered(20));
    frame();
    list->set_height(400);
    {
        testsupport::LogCapture log;
        frame();
        // A height of 400 asks for 13 rows (400 / 32 = 12.5), but setting the height builds none.
        // Rows 0 to 9 exist, so 10, 11 and 12 are reported.
        for (int i : {10, 11, 12}) EXPECT_TRUE(log.contains("ERROR! null child in list at index " + std::to_string(i)));
    }
    list->dispatchEvent(*std::make_shared<Event>(Event::RESIZE));
    EXPECT_EQ(list->get_height(), 300) << "a rebuild sets the height back";
    EXPECT_EQ(list->itemHolder()->numChildren(), 10);
    frame();

    // The pointer over a row lights it; leaving it puts it back. A new selected colour waits for a rebuild.
    moveTo(20, 40);
    EXPECT_TRUE(row(*list, 1)->isMouseOver());
    moveTo(20, 80);
    EXPECT_FALSE(row(*list, 1)->isMouseOver());
    EXPECT_TRUE(row(*list, 2)->isMouseOver());
    list->set_selectedColor(0xABCDEF);
    frame();
    EXPECT_NE(row(*list, 0)->get_selectedColor(), 0xABCDEFu);
    // The height is already 32, but the setter builds the rows again anyway, and new rows take the
    // current selected colour.
    list->set_listItemHeight(32);
    EXPECT_EQ(row(*list, 0)->get_selectedColor(), 0xABCDEFu);
}
