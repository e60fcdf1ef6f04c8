#pragma once
// The coordinates one entity sent a PointAt node within one processed frame. A new frame number forgets them;
// UNSET marks a coordinate not received (so a coordinate of exactly -999 counts as not received).

namespace logic::components {

class FrameData {
public:
    static constexpr int UNSET = -999;

    int get_frame() const { return _frame; }
    // Another frame number than the stored one stores it and forgets both coordinates.
    int set_frame(int value)
    {
        if (value != _frame) {
            _frame = value;
            x = UNSET;
            y = UNSET;
        }
        return value;
    }
    // Both coordinates arrived in the stored frame.
    bool get_ready() const { return x != UNSET && y != UNSET; }

    int x = 0;
    int y = 0;

private:
    int _frame = 0;
};

} // namespace logic::components
