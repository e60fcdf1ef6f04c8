#pragma once
// Hands work from other threads (the network worker, audio callbacks) to the loop thread. Anything posted is
// run by drain(), which the main loop calls once per iteration; program code therefore only ever runs on the
// loop thread. The queue is the runtime context's (runtime::RuntimeContext::post): work one context left waiting
// is dropped with it and never runs in the next.

#include <cstddef>
#include <functional>

namespace platform::app {

class LoopQueue {
public:
    // Thread-safe. The callable runs on the loop thread during a later drain(), never inside post().
    static void post(std::function<void()> fn);
    // Loop thread only: runs, in order, everything posted before this call began; work posted while it runs
    // waits for the next drain. Returns how many callables ran.
    static size_t drain();
    // Number of callables waiting (for tests).
    static size_t pending();
};

} // namespace platform::app
