#pragma once
// The state of one client of a game: the world and its levels, the network registry, the keyboard
// dispatcher's tables, the frame count, the builder's mode, the signed-in user's id, the debug overlay, the id
// counters and the page bridge all live where their packages keep them, in statics and singletons. The program
// is one client and never switches, so for it those statics are the context. A process that plays several
// clients at once (the multiplayer tests) binds each of those statics once, makes one context per client and
// makes a client's context current while it steps that client or hands it a callback: making a context
// current puts the values of the one that was current away and brings its own back.
//
// A context made current for the first time starts every bound static at the value its binding makes (the
// static's start value). The statics as they were before any context was made current belong to the base
// context, which leaveAll() brings back.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace util {

class ClientContext {
public:
    ClientContext();
    // Puts the base values back first when this context is current. A context still holding a world should
    // release it while current (a world's clean-up reads the statics).
    ~ClientContext();
    ClientContext(const ClientContext&) = delete;
    ClientContext& operator=(const ClientContext&) = delete;

    void makeCurrent();
    bool isCurrent() const { return _current == this; }
    // The current context, null while the base one is.
    static ClientContext* current() { return _current; }
    // Brings the base context's values back.
    static void leaveAll();

    // Binds a static through an exchange: `exchange(v)` installs v and returns what was installed. `fresh`
    // makes the start value of a context that never held the static. Bind before any context is made current.
    template <typename T> static void bindExchange(std::function<T(T)> exchange, std::function<T()> fresh)
    {
        Binding b;
        b.fresh = [fresh] { return std::shared_ptr<void>(new T(fresh()), [](void* p) { delete static_cast<T*>(p); }); };
        b.swapLive = [exchange](void* stored) {
            T& value = *static_cast<T*>(stored);
            value = exchange(std::move(value));
        };
        addBinding(std::move(b));
    }
    // Binds a static variable; a new context starts it at `fresh()`.
    template <typename T, typename Fresh> static void bind(T& variable, Fresh fresh)
    {
        T* at = &variable;
        bindExchange<T>([at](T next) { return std::exchange(*at, std::move(next)); },
                        [fresh] { return static_cast<T>(fresh()); });
    }
    // Binds a static variable; a new context starts it at the value it holds now.
    template <typename T> static void bind(T& variable)
    {
        T start = variable;
        bind(variable, [start] { return start; });
    }
    static size_t bindingCount();

private:
    struct Binding {
        std::function<std::shared_ptr<void>()> fresh;
        std::function<void(void*)> swapLive;
    };
    static void addBinding(Binding binding);
    static std::vector<Binding>& bindings();
    static ClientContext& base();
    // Exchanges every bound static with this context's stored values.
    void swapAll();

    std::vector<std::shared_ptr<void>> _stored;
    static inline ClientContext* _current = nullptr;
};

} // namespace util
