#pragma once
// Base of every widget: whole-pixel placement, a logical size that never scales the sprite, enabled state, and
// redraws deferred to one pass a frame. Setters store a value and call queueDraw, which queues the widget
// once; Component::drawAll, run first thing every frame, draws the queue in order (widgets queued during the
// pass included). The queue holds its widgets until the pass, so a widget is never drawn after it is gone.
//
// A widget has one size: the display object's width()/height() and setWidth()/setHeight() are its logical size
// (layout code, tweens of "width" and the kit's own get_width/set_width all read and write the same value).
//
// Construction has two phases: a subclass constructor sets its own fields, then construct() (called by the
// subclass's create factory) places the widget, runs init (addChildren, queueDraw) and adds it to the parent.

#include "components/NineSlice.h"
#include "components/SimpleSprite.h"
#include "components/SlicedRect.h"
#include "platform/display/DropShadowFilter.h"

#include <memory>
#include <vector>

namespace components {

class Component : public SimpleSprite {
public:
    Component(double width = 0, double height = 0);

    // Builds a widget of class T: T(args...) then construct(parent, x, y).
    template <typename T, typename... Args>
    static std::shared_ptr<T> make(platform::display::DisplayObjectContainer* parent, double x, double y,
                                   Args&&... args)
    {
        auto widget = std::make_shared<T>(std::forward<Args>(args)...);
        widget->construct(parent, x, y);
        return widget;
    }
    // The creation step: move, init, then the parent's addChild.
    void construct(platform::display::DisplayObjectContainer* parent, double x, double y);

    // Calls addChildren, then queueDraw. Overrides call this first.
    virtual void init();
    // Queues this widget for the next draw pass (at most once until it is drawn) and marks it for re-rendering.
    // (Named apart from DisplayObject::invalidate, which only marks for re-rendering.)
    void queueDraw();
    void move(double x, double y);
    // Does nothing when the size is unchanged.
    virtual void setSize(double width, double height);
    // Overrides call this first, then lay out and paint their children from the current fields.
    virtual void draw();

    // The logical size, never the sprite's scale. Setting stores and queues a draw, even when unchanged.
    double width() const override { return _width; }
    void setWidth(double value) override;
    double height() const override { return _height; }
    void setHeight(double value) override;
    // The kit's names for the same size.
    double get_width() const { return width(); }
    double get_height() const { return height(); }
    double set_width(double value)
    {
        setWidth(value);
        return value;
    }
    double set_height(double value)
    {
        setHeight(value);
        return value;
    }
    // The sprite goes to the whole pixel floor(value + 0.5); the unrounded value is returned.
    double set_x(double value);
    double set_y(double value);
    int get_tag() const { return _tag; }
    int set_tag(int value) { return _tag = value; }
    bool get_enabled() const { return _enabled; }
    // Disabled: half transparent and deaf to the mouse, children included.
    virtual bool set_enabled(bool value);

    static std::shared_ptr<platform::display::DropShadowFilter> getShadow(double distance, bool inner = false);

    // The draw pass.
    static void drawAll();
    // Widgets waiting for the next pass (for tests and benchmarks).
    static size_t queuedCount() { return needsDraw().size(); }

    bool drawDirty = false;
    // Background rectangle and its tile set, for the subclasses that draw one (a subclass may preset the set).
    SlicedRectPtr slicedRect;
    NineSlicePtr nineSlices;

protected:
    double _width = 0;
    double _height = 0;
    bool _enabled = true;
    int _tag = -1;

private:
    static std::vector<std::shared_ptr<Component>>& needsDraw();
};

using ComponentPtr = std::shared_ptr<Component>;

} // namespace components
