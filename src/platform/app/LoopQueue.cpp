#include "platform/app/LoopQueue.h"

namespace platform::app {

std::mutex& LoopQueue::mutex()
{
    static std::mutex m;
    return m;
}

std::vector<std::function<void()>>& LoopQueue::queue()
{
    static std::vector<std::function<void()>> q;
    return q;
}

void LoopQueue::post(std::function<void()> fn)
{
    if (!fn) return;
    std::lock_guard<std::mutex> lock(mutex());
    queue().push_back(std::move(fn));
}

size_t LoopQueue::drain()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(mutex());
        work.swap(queue());
    }
    for (auto& fn : work) fn();
    return work.size();
}

size_t LoopQueue::pending()
{
    std::lock_guard<std::mutex> lock(mutex());
    return queue().size();
}

} // namespace platform::app
