#pragma once
// Bookkeeping of the signal flow that is running: how deeply deliveries nest, whether the flow hit the nesting
// limit and is being abandoned, and the objects (nodes, links, ports) that were taken out of a graph while the
// flow still had them on its call stack. Those are kept alive until the outermost delivery returns, so a flow
// that ends nodes or links never calls into a freed object. Statics only; one thread.

#include <memory>
#include <vector>

namespace logic {

class Node;

class Delivery {
public:
    // Deepest nesting of deliveries in one flow. A 2,000-node chain must still deliver in every build
    // (sanitizer builds have larger frames), and a cycle must end long before the stack does.
    static constexpr int MAX_DEPTH = 4096;

    static int depth() { return _depth; }
    // True from the moment a flow reached MAX_DEPTH until its outermost delivery returned.
    static bool abandoned() { return _abandoned; }

    // Drops `object` now when no flow runs, else when the running flow has returned.
    static void retire(std::shared_ptr<void> object);

    // One level of delivery. ok() is false when the flow is abandoned or this level would pass the limit
    // (which logs once per flow, naming `sender`).
    class Scope {
    public:
        explicit Scope(const Node* sender = nullptr);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        bool ok() const { return _ok; }

    private:
        bool _ok;
    };

    // How many flows were cut at the limit since start (tests read it).
    static int cutFlows() { return _cutFlows; }

private:
    static void enterDeep(const Node* sender);
    static void flush();

    static inline int _depth = 0;
    static inline bool _abandoned = false;
    static inline int _cutFlows = 0;
    static inline std::vector<std::shared_ptr<void>> _retired;
};

inline Delivery::Scope::Scope(const Node* sender)
{
    if (_abandoned) {
        _ok = false;
        ++_depth;
        return;
    }
    if (++_depth > MAX_DEPTH) {
        enterDeep(sender);
        _ok = false;
        return;
    }
    _ok = true;
}

inline Delivery::Scope::~Scope()
{
    if (--_depth == 0 && (_abandoned || !_retired.empty())) flush();
}

} // namespace logic
