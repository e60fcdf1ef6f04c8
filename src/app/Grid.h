#pragma once
// The level editing layer's shared cell size. The layer itself (cell grid, selection, dragging) is built with
// the level editors; the cell size is needed earlier, by the editor background texture of the theme table.
// Header only, so the widget kit can read it without linking the application package.

namespace app {

class Grid {
public:
    // Cell size in pixels; 0 until the open game's properties set it when a game loads.
    static inline int size = 0;
};

} // namespace app
