#pragma once
// The runtime context: all program-wide state of the platform layer and the widget kit (work posted to the loop,
// delayed calls and timers, the "enterFrame" broadcast list, the tween engine, the drag, the pointer, the root
// clip, the widget draw queue, the bitmap-font cache, the network worker, the audio mixer). Each package keeps
// its state as a service of the one live context, made on first use; the context destroys its services in
// reverse order of creation when it ends, so nothing one program (or one test) left behind reaches the next.
//
// The application makes a fresh context when it opens and ends it before SDL quits; Application::createHeadless
// gives each test a fresh one, and a test without an application calls rebuild(). A program that never made
// one gets one on first use, ended at exit.
//
// Loop thread only, except post(), which any thread may call.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::runtime {

class RuntimeContext {
public:
    // The live context, made when there is none.
    static RuntimeContext& current();
    // The live context or null, without making one (for destructors and shutdown paths).
    static RuntimeContext* live();
    // Ends the live context (if any) and makes a fresh one.
    static RuntimeContext& rebuild();
    // Ends the live context: the reset hooks run, the services go in reverse order of creation, then the work
    // still posted is dropped. The next current() makes a fresh context.
    static void shutdown();

    // A number of its own for every context of the run (1 for the first).
    uint64_t generation() const { return _generation; }
    // True while the context is being ended.
    bool isEnding() const { return _ending; }

    // The context's one T, made (default-constructed) on first use.
    template <typename T> T& get()
    {
        size_t slot = slotOf<T>();
        if (slot < _slots.size() && _slots[slot].object) return *static_cast<T*>(_slots[slot].object);
        return *static_cast<T*>(make(
            slot, [] { return static_cast<void*>(new T()); }, [](void* p) { delete static_cast<T*>(p); }));
    }
    // The context's T if it was made and is not gone yet; null otherwise.
    template <typename T> T* find() const
    {
        size_t slot = slotOf<T>();
        return slot < _slots.size() ? static_cast<T*>(_slots[slot].object) : nullptr;
    }
    // find() on the live context, making none.
    template <typename T> static T* findLive()
    {
        RuntimeContext* context = live();
        return context ? context->find<T>() : nullptr;
    }

    // Any thread: queues `fn` for the loop thread's next drainPosted(). Work still waiting when a context ends
    // is dropped with it (on the loop thread); work posted while no context is live (only the loop thread can,
    // as every thread that posts belongs to a context) waits for the next context.
    static void post(std::function<void()> fn);
    // Loop thread: runs, in order, the work posted before this call began. Returns how many ran.
    size_t drainPosted();
    size_t pendingPosted() const;

    // Runs whenever a context ends, before its services go: statics that live outside the context (the named
    // statics of the program) drop what they point at. Register once, at start-up; hooks run in order.
    static void addResetHook(std::function<void()> hook);

    RuntimeContext(const RuntimeContext&) = delete;
    RuntimeContext& operator=(const RuntimeContext&) = delete;

private:
    struct Slot {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
    };

    RuntimeContext();
    ~RuntimeContext();

    static size_t nextSlot();
    template <typename T> static size_t slotOf()
    {
        static const size_t slot = nextSlot();
        return slot;
    }
    void* make(size_t slot, void* (*create)(), void (*destroy)(void*));
    void end();

    uint64_t _generation;
    bool _ending = false;
    std::vector<Slot> _slots;
    std::vector<size_t> _order; // slots in order of creation
    std::vector<std::function<void()>> _posted; // guarded by the post mutex
};

} // namespace platform::runtime
