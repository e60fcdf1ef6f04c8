/*
 * Keeps no queue of its own: drain() and pending() look up the current runtime context again on
 * each call.
 */
#include "platform/app/LoopQueue.h"

#include "platform/runtime/RuntimeContext.h"

namespace platform::app {

void LoopQueue::post(std::function<void()> fn)
{
    runtime::RuntimeContext::post(std::move(fn));
}

size_t LoopQueue::drain()
{
    return runtime::RuntimeContext::current().drainPosted();
}

size_t LoopQueue::pending()
{
    return runtime::RuntimeContext::current().pendingPosted();
}

} // namespace platform::app
