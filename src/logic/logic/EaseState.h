#pragma once
// One entity's ease on an Ease node: steps taken, start and target (UNSET until received), and whether it runs.

namespace logic::logic {

struct EaseState {
    static constexpr double UNSET = -999;

    double time = 0;
    double to = UNSET;
    double from = UNSET;
    bool active = false;
};

} // namespace logic::logic
