#pragma once
// One entity's timer of a Timer node.

#include "logic/triggers/TimerState.h"

namespace logic::triggers {

struct TimerRecord {
    // Copy of the node's count: fires per run, 0 or less forever.
    int count = 1;
    // This entity's delay, milliseconds.
    int delayMS = 1000;
    // Frame clock (ms) at which the current interval began; 0: not taken yet.
    int startTimeMS = 0;
    // Fires so far in the current run.
    int iteration = 0;
    TimerState state = TimerState::Waiting;
};

} // namespace logic::triggers
