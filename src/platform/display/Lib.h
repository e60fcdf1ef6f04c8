#pragma once
// The root of the program's display list: the movie clip that is the stage's first child. Widgets that need the
// stage reach it through Lib::current()->stage().

#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"

#include <memory>

namespace platform::display {

class Lib {
public:
    // The root clip; null before attachRoot.
    static MovieClipPtr current();
    // Puts a new root clip at the bottom of `stage` and makes it current (the start-up does this once).
    static MovieClipPtr attachRoot(const StagePtr& stage);
    // Replaces the root (tests start from a fresh one; null clears).
    static void setCurrent(MovieClipPtr root);

private:
    static MovieClipPtr& root();
};

} // namespace platform::display
