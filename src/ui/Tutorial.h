#pragma once
// The guided first-game tutorial, a singleton sprite that the grid shows over the level. This is the least of
// it the shell and the grid need: the singleton, its grid, the welcome and stop calls and the layout after a
// resize; the welcome box, the steps and the pointers come with the builder's windows.

#include "platform/display/Sprite.h"

#include <memory>

namespace ui {

class Tutorial : public platform::display::Sprite {
public:
    // The tutorial, made on first use.
    static const std::shared_ptr<Tutorial>& get_instance()
    {
        static const auto instance = std::make_shared<Tutorial>();
        return instance;
    }

    // The grid the tutorial points into, set when the grid shows it.
    platform::display::DisplayObject* grid = nullptr;

    // Offers the welcome box; true from then until stopRunning.
    void welcome() { _running = true; }
    void stopRunning() { _running = false; }
    bool isRunning() const { return _running; }

    // Redraws the pointer after the stage or a target moved; there is no pointer yet.
    void updateLayout() { }

private:
    bool _running = false;
};

} // namespace ui
