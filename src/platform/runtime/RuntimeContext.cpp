#include "platform/runtime/RuntimeContext.h"

#include "platform/runtime/Log.h"

#include <atomic>
#include <cstdlib>

namespace platform::runtime {

namespace {

RuntimeContext* g_live = nullptr;
uint64_t g_generations = 0;
std::atomic<size_t> g_slots{0};
bool g_exitHookInstalled = false;

// Guards posting: the live context's posted list and which context that is.
std::mutex& postMutex()
{
    static std::mutex m;
    return m;
}
RuntimeContext* g_postTarget = nullptr;
// Work posted (on the loop thread) while no context is live: the next context made runs it.
std::vector<std::function<void()>> g_waiting;

std::vector<std::function<void()>>& resetHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

void endAtExit()
{
    RuntimeContext::shutdown();
}

} // namespace

size_t RuntimeContext::nextSlot()
{
    return g_slots.fetch_add(1);
}

RuntimeContext::RuntimeContext() : _generation(++g_generations) { }

RuntimeContext::~RuntimeContext() = default;

RuntimeContext* RuntimeContext::live()
{
    return g_live;
}

RuntimeContext& RuntimeContext::current()
{
    if (g_live) return *g_live;
    if (!g_exitHookInstalled) {
        g_exitHookInstalled = true;
        // What the services use while they go must be made before the exit hook is registered, so that it is
        // destroyed after the hook has run.
        resetHooks();
        Log::setSink(Log::setSink({}));
        std::atexit(&endAtExit);
    }
    g_live = new RuntimeContext();
    std::lock_guard<std::mutex> lock(postMutex());
    g_postTarget = g_live;
    g_live->_posted.swap(g_waiting);
    return *g_live;
}

RuntimeContext& RuntimeContext::rebuild()
{
    shutdown();
    return current();
}

void RuntimeContext::shutdown()
{
    RuntimeContext* context = g_live;
    if (!context || context->_ending) return;
    context->end();
    g_live = nullptr;
    delete context;
}

void* RuntimeContext::make(size_t slot, void* (*create)(), void (*destroy)(void*))
{
    if (_slots.size() <= slot) _slots.resize(slot + 1);
    void* object = create();
    // A service made while another one was being made (its constructor asked for it) is kept once.
    if (_slots[slot].object) {
        destroy(object);
        return _slots[slot].object;
    }
    _slots[slot] = {object, destroy};
    _order.push_back(slot);
    return object;
}

void RuntimeContext::end()
{
    _ending = true;
    // By index, on a copy of each hook: a hook may register another (a first request made while the world is
    // unloaded), which grows the list; the new hook runs in this same pass.
    auto& hooks = resetHooks();
    for (size_t i = 0; i < hooks.size(); ++i) {
        auto hook = hooks[i];
        hook();
    }
    // Newest first; a service asked for while others go is made again and goes too.
    while (!_order.empty()) {
        size_t slot = _order.back();
        _order.pop_back();
        Slot entry = _slots[slot];
        if (!entry.object) continue;
        entry.destroy(entry.object);
        _slots[slot] = {};
    }
    // Workers and audio callbacks are gone now: whatever they posted is dropped here, on the loop thread.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(postMutex());
        dropped.swap(_posted);
        if (g_postTarget == this) g_postTarget = nullptr;
    }
    dropped.clear();
}

void RuntimeContext::post(std::function<void()> fn)
{
    if (!fn) return;
    std::unique_lock<std::mutex> lock(postMutex());
    if (!g_postTarget) {
        g_waiting.push_back(std::move(fn));
        return;
    }
    g_postTarget->_posted.push_back(std::move(fn));
}

size_t RuntimeContext::drainPosted()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(postMutex());
        work.swap(_posted);
    }
    for (auto& fn : work) fn();
    return work.size();
}

size_t RuntimeContext::pendingPosted() const
{
    std::lock_guard<std::mutex> lock(postMutex());
    return _posted.size();
}

void RuntimeContext::addResetHook(std::function<void()> hook)
{
    if (!hook) return;
    resetHooks().push_back(std::move(hook));
    // A hook usually works on a function-local static made just before it, after the exit hook was registered:
    // that static would be destroyed before the exit hook ran the hook on it. Ending the context at exit also
    // from here ends it before anything made so far goes (a later end finds no live context).
    if (g_exitHookInstalled) std::atexit(&endAtExit);
}

} // namespace platform::runtime
