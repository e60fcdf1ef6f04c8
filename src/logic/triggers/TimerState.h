#pragma once

namespace logic::triggers {

// Where one entity's timer stands.
enum class TimerState { Waiting = 0, Running = 1, Complete = 2 };

} // namespace logic::triggers
