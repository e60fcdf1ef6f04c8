#pragma once
// Drives the loop queue the way the main loop does, until a condition holds or a bounded wait runs out.

#include "platform/app/LoopQueue.h"

#include <chrono>
#include <thread>

namespace nettest {

template <typename Pred> bool pumpUntil(Pred done, std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
{
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        platform::app::LoopQueue::drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
}

} // namespace nettest
