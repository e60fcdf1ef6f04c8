#pragma once
// The system pointer, program-wide: shown or hidden. The pointer's shape (arrow, hand, I-beam) follows what lies
// under it (see Stage); there are no custom cursors.

namespace platform::display {

class Mouse {
public:
    static bool supportsCursor() { return true; }
    static void hide();
    static void show();
    static bool isVisible();
};

} // namespace platform::display
