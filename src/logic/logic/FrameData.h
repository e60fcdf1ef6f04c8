#pragma once
// What one entity sent a Logic Gate within one processed frame: the last value on each input, or UNSET.
// Moving the record to another frame forgets both.

namespace logic::logic {

struct FrameData {
    static constexpr int UNSET = -999;

    int get_frame() const { return _frame; }
    int set_frame(int frame)
    {
        if (frame == _frame) return frame;
        _frame = frame;
        b = UNSET;
        a = UNSET;
        return frame;
    }
    bool get_hasBoth() const { return a != UNSET && b != UNSET; }

    int _frame = 0;
    int a = 0;
    int b = 0;
};

} // namespace logic::logic
