#pragma once
// The kit's background container: a rounded tile-drawn rectangle with a content sprite on top, the whole
// panel clipped to its size. Children added to a panel go into `content` (ordinary insertion, so they get the
// stage and its events when the content is on it); addRawChild places one beside the content instead.

#include "components/Component.h"
#include "platform/display/Sprite.h"
#include "platform/geom/Point.h"

#include <cstdint>
#include <memory>

namespace components {

class Panel : public Component {
public:
    static std::shared_ptr<Panel> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                         double y = 0, int width = 100, int height = 100, NineSlicePtr slices = nullptr,
                                         bool render = true);

    Panel(int width = 100, int height = 100, NineSlicePtr slices = nullptr, bool render = true);

    void init() override;
    void addChildren() override;
    void draw() override;
    // Into `content`.
    platform::display::DisplayObjectPtr addChild(platform::display::DisplayObjectPtr child) override;
    // Onto the panel itself, above what is there (kit insertion: no stage, no events).
    platform::display::DisplayObjectPtr addRawChild(platform::display::DisplayObjectPtr child);

    // Stored only: the background's colour is that of its tile set.
    int get_color() const { return _color; }
    int set_color(int value);
    // Stored only; queues nothing.
    bool get_shadow() const { return _shadow; }
    bool set_shadow(bool value) { return _shadow = value; }
    int get_gridSize() const { return _gridSize; }
    int set_gridSize(int value);
    bool get_showGrid() const { return _showGrid; }
    bool set_showGrid(bool value);
    int get_gridColor() const { return _gridColor; }
    int set_gridColor(int value);

    bool render = true;
    platform::geom::Point initialSize;
    platform::display::SpritePtr content;

protected:
    platform::display::SpritePtr _background;
    int _color = -1;
    bool _shadow = true;
    int _gridSize = 10;
    bool _showGrid = false;
    int _gridColor = 0xD0D0D0;
};

using PanelPtr = std::shared_ptr<Panel>;

} // namespace components
