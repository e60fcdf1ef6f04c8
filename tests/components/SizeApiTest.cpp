// A widget has one size: the display object's width and height are its logical size, the kit's get_/set_ names
// read and write the same, a tween of "width" resizes it without scaling it, and rows and columns lay widgets
// out by it (other display objects by their drawn bounds).
#include "KitFixture.h"
#include "components/Component.h"
#include "components/HBox.h"
#include "components/PushButton.h"
#include "components/VBox.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/tween/Actuate.h"
#include "platform/tween/Linear.h"

#include <gtest/gtest.h>

using namespace components;

namespace {

// A widget that paints past its logical size (as a label's text or a button's shadow can).
struct Overhang : Component {
    Overhang() : Component(40, 10) { }
    void draw() override
    {
        Component::draw();
        graphics()->clear();
        graphics()->beginFill(0xFF0000);
        graphics()->drawRect(0, 0, _width + 25, _height + 25);
        graphics()->endFill();
    }
};

using SizeApi = kittest::KitFixture;

} // namespace

TEST_F(SizeApi, DisplayObjectSizeIsTheLogicalSize)
{
    auto widget = Component::make<Overhang>(nullptr, 0, 0);
    Component::drawAll();
    platform::display::DisplayObject& asObject = *widget;
    EXPECT_EQ(asObject.width(), 40.0);
    EXPECT_EQ(asObject.height(), 10.0);
    asObject.setWidth(70);
    EXPECT_EQ(widget->get_width(), 70.0);
    EXPECT_EQ(widget->scaleX(), 1.0);
    EXPECT_EQ(Component::queuedCount(), 1u);
    EXPECT_EQ(widget->set_height(30), 30.0);
    EXPECT_EQ(asObject.height(), 30.0);
    EXPECT_EQ(widget->scaleY(), 1.0);
}

TEST_F(SizeApi, ATweenOfWidthResizesAWidgetWithoutScalingIt)
{
    int64_t now = 0;
    platform::tween::Actuate::reset();
    platform::tween::Actuate::setClock([&] { return now; });
    auto button = PushButton::create(nullptr, 0, 0, "Go");
    Component::drawAll();
    const double start = button->get_width();
    platform::tween::Actuate::tween(button, 1.0, {{"width", start + 100}, {"height", 40}})
        ->ease(platform::tween::Linear::easeNone());
    now = 500;
    platform::tween::Actuate::update(now);
    EXPECT_DOUBLE_EQ(button->get_width(), start + 50);
    now = 1000;
    platform::tween::Actuate::update(now);
    EXPECT_EQ(button->get_width(), start + 100);
    EXPECT_EQ(button->get_height(), 40.0);
    EXPECT_EQ(button->scaleX(), 1.0);
    EXPECT_EQ(button->scaleY(), 1.0);
    platform::tween::Actuate::setClock(nullptr);
}

TEST_F(SizeApi, RowsAndColumnsPlaceWidgetsByLogicalSizeAndOtherObjectsByTheirBounds)
{
    auto row = HBox::create();
    row->set_spacing(5);
    auto widget = Component::make<Overhang>(row.get(), 0, 0);
    auto shape = platform::display::Shape::create();
    shape->graphics()->beginFill(0x00FF00);
    shape->graphics()->drawRect(0, 0, 30, 50);
    shape->graphics()->endFill();
    row->addChild(shape);
    auto last = Component::make<Overhang>(row.get(), 0, 0);
    Component::drawAll();
    EXPECT_EQ(shape->x(), 45.0); // after the widget's 40, not its 65 drawn
    EXPECT_EQ(last->x(), 80.0); // after the shape's 30
    EXPECT_EQ(row->get_width(), 40 + 30 + 40 + 2 * 5.0);
    EXPECT_EQ(row->get_height(), 50.0);

    // A row in a column counts as the row's laid-out size.
    auto column = VBox::create();
    column->addChild(row);
    auto below = Component::make<Overhang>(column.get(), 0, 0);
    Component::drawAll();
    EXPECT_EQ(below->y(), 55.0);
    EXPECT_EQ(column->get_width(), row->get_width());
}
