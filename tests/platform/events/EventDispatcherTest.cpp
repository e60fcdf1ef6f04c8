// quarvel: compiled alone (file-scope helpers named like those of other files in this folder)
#include "platform/events/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::events;

namespace {

// Serves as dispatcher and listener owner in one, and logs which of its two methods ran. The tests
// hold it in a shared_ptr, so that a method listener can follow its lifetime.
struct Recorder : EventDispatcher {
    std::vector<std::string> calls;
    void onA(Event& e) { calls.push_back("A:" + e.type()); }
    void onB(Event& e) { calls.push_back("B:" + e.type()); }
};

// A dispatcher with a fixed ancestor chain, standing in for a display object.
struct Node : EventDispatcher {
    std::string name;
    Node* parent = nullptr;
    explicit Node(std::string n, Node* p = nullptr) : name(std::move(n)), parent(p) { }
    // Lists the ancestors from the nearest outwards, without the node itself: child gives parent,
    // then stage. Capture visits this list from its far end and bubbling from its near end, so the
    // order matters.
    void collectPropagationPath(std::vector<EventDispatcher*>& out) const override
    {
        for (Node* n = parent; n; n = n->parent) out.push_back(n);
    }
};

} // namespace

// A listener is known by its object and method, so the second onA is a repeat even with another
// priority, and a single removal takes it out completely. onB on the same object counts as a
// different listener.
TEST(EventDispatcher, SameListenerTwiceAddsNothingAndRemovalFindsIt)
{
    auto d = std::make_shared<Recorder>();
    d->addEventListener("x", d.get(), &Recorder::onA);
    d->addEventListener("x", d.get(), &Recorder::onA, false, 5);
    d->addEventListener("x", d.get(), &Recorder::onB);
    Event e("x");
    d->dispatchEvent(e);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"A:x", "B:x"}));
    d->removeEventListener("x", d.get(), &Recorder::onA);
    d->calls.clear();
    d->dispatchEvent(e);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"B:x"}));
    EXPECT_TRUE(d->hasEventListener("x"));
}

TEST(EventDispatcher, PriorityThenRegistrationOrder)
{
    EventDispatcher d;
    std::vector<int> order;
    auto add = [&](int id, int prio) {
        // Each call wraps a new lambda, so none is taken for a repeat of another. The id is
        // captured by value because it is gone once add returns.
        d.addEventListener("p", Listener::function([&order, id](Event&) { order.push_back(id); }), false, prio);
    };
    add(1, 0);
    add(2, 1);
    add(3, 0);
    add(4, 9999);
    add(5, 1);
    Event e("p");
    d.dispatchEvent(e);
    // Higher priorities run first: 4 with 9999, then 2 and 5 with 1, then 1 and 3 with 0. Equal
    // priorities keep the order in which they were added.
    EXPECT_EQ(order, (std::vector<int>{4, 2, 5, 1, 3}));
}

// The logged digit is the phase: 1 capture, 2 at the target, 3 bubble. The target runs its capture
// and its ordinary listeners both in phase 2.
TEST(EventDispatcher, PhasesThroughAncestorChainAndStops)
{
    auto stage = std::make_shared<Node>("stage");
    auto parent = std::make_shared<Node>("parent", stage.get());
    auto child = std::make_shared<Node>("child", parent.get());
    std::vector<std::string> log;
    for (Node* n : {stage.get(), parent.get(), child.get()}) {
        for (bool capture : {true, false}) {
            n->addEventListener("click",
                                Listener::function(n, capture ? "c" : "b",
                                                   [&log, n, capture](Event& e) {
                                                       log.push_back(n->name + (capture ? ":capture:" : ":bubble:") +
                                                                     std::to_string(static_cast<int>(e.eventPhase())));
                                                   }),
                                capture);
        }
    }
    Event bubbling("click", true);
    child->dispatchEvent(bubbling);
    EXPECT_EQ(log, (std::vector<std::string>{"stage:capture:1", "parent:capture:1", "child:capture:2", "child:bubble:2",
                                             "parent:bubble:3", "stage:bubble:3"}));

    log.clear();
    Event plain("click", false);
    child->dispatchEvent(plain);
    // Two capture calls on the ancestors and both listeners of the target.
    EXPECT_EQ(log.size(), 4u) << "no bubble phase for a non-bubbling event";

    log.clear();
    // Added after the logging listener with the same priority, so the parent logs its line before
    // the stop takes effect; stage is then not reached.
    parent->addEventListener("click", Listener::function([](Event& e) { e.stopPropagation(); }));
    Event stopped("click", true);
    child->dispatchEvent(stopped);
    EXPECT_EQ(log.back(), "parent:bubble:3") << "stopPropagation finishes the current node";

    log.clear();
    auto stopper = Listener::function([](Event& e) { e.stopImmediatePropagation(); });
    // Priority 100 puts the stopper ahead of the child's own capture logger, so nothing from the
    // child is logged.
    child->addEventListener("click", stopper, true, 100);
    Event immediate("click", true);
    child->dispatchEvent(immediate);
    EXPECT_EQ(log, (std::vector<std::string>{"stage:capture:1", "parent:capture:1"}));
}

// The two kinds of change differ: a listener added during a dispatch waits for the next one, while
// a removed listener that has not had its turn is skipped at once.
TEST(EventDispatcher, ChangesDuringDispatchUseTheSnapshot)
{
    EventDispatcher d;
    int late = 0, removedCalls = 0;
    auto removed = Listener::function([&](Event&) { ++removedCalls; });
    auto lateListener = Listener::function([&](Event&) { ++late; });
    d.addEventListener("e", Listener::function([&](Event&) {
                           d.addEventListener("e", lateListener);
                           d.removeEventListener("e", removed);
                       }));
    d.addEventListener("e", removed);
    Event e("e");
    d.dispatchEvent(e);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(removedCalls, 0);
    d.dispatchEvent(e);
    EXPECT_EQ(late, 1);
}

// A method listener does not keep its owner alive. The dispatch finds the owner gone, skips the
// call and takes the registration out.
TEST(EventDispatcher, ListenerOfAGoneOwnerIsSkippedAndDropped)
{
    EventDispatcher source;
    auto owner = std::make_shared<Recorder>();
    source.addEventListener("x", Listener::method(owner, &Recorder::onA));
    std::weak_ptr<Recorder> watch = owner;
    owner.reset();
    EXPECT_TRUE(watch.expired());
    Event e("x");
    source.dispatchEvent(e); // must not call into the destroyed recorder
    EXPECT_FALSE(source.hasEventListener("x"));
}

// The nested dispatch has to start with the stop flag cleared, or outer's listener would not run.
// On return, target and flag must be back as inner left them, so that inner's own dispatch still
// ends there.
TEST(EventDispatcher, RedispatchRetargetsAndRestores)
{
    auto inner = std::make_shared<EventDispatcher>();
    auto outer = std::make_shared<EventDispatcher>();
    EventDispatcher* seenTarget = nullptr;
    Event* seenObject = nullptr;
    outer->addEventListener("change", Listener::function([&](Event& e) {
                                seenTarget = e.target();
                                seenObject = &e;
                            }));
    inner->addEventListener("change", Listener::function([&](Event& e) {
                                e.stopImmediatePropagation();
                                outer->dispatchEvent(e);
                                EXPECT_EQ(e.target(), inner.get());
                                EXPECT_TRUE(e.isImmediatePropagationStopped());
                            }));
    Event e("change");
    inner->dispatchEvent(e);
    EXPECT_EQ(seenTarget, outer.get());
    EXPECT_EQ(seenObject, &e) << "the very same object is passed on";
}

// dispatchEvent returns false only when the default was prevented, which has no effect on an event
// not created as cancelable.
TEST(EventDispatcher, PreventDefaultOnlyForCancelable)
{
    EventDispatcher d;
    d.addEventListener("complete", Listener::function([](Event& e) { e.preventDefault(); }));
    Event cancelable("complete", false, true);
    Event plain("complete");
    EXPECT_FALSE(d.dispatchEvent(cancelable));
    EXPECT_TRUE(d.dispatchEvent(plain));
}

TEST(EventDispatcher, EnterFrameBroadcastReachesEveryListenerInRegistrationOrder)
{
    std::vector<int> order;
    auto a = std::make_shared<EventDispatcher>();
    auto b = std::make_shared<EventDispatcher>();
    {
        // Destroyed before the broadcast, so its listener must neither run nor be counted.
        auto gone = std::make_shared<EventDispatcher>();
        gone->addEventListener(Event::ENTER_FRAME, Listener::function([&](Event&) { order.push_back(0); }));
    }
    b->addEventListener(Event::ENTER_FRAME, Listener::function([&](Event&) { order.push_back(2); }));
    a->addEventListener(Event::ENTER_FRAME, Listener::function([&](Event&) { order.push_back(1); }));
    EventDispatcher::broadcastEnterFrame();
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    // The count covers the whole context and not just this test's objects, so it holds only if no
    // other listener is left over.
    EXPECT_EQ(EventDispatcher::enterFrameListenerCount(), 2u);
}

TEST(EventDispatcher, ListenerMayDropTheDispatcher)
{
    auto d = std::make_shared<EventDispatcher>();
    int after = 0;
    d->addEventListener("x", Listener::function([&](Event&) { d.reset(); }));
    d->addEventListener("x", Listener::function([&](Event&) { ++after; }));
    Event e("x");
    // d is null once the first listener has run, so the call goes through a plain pointer. The
    // dispatch itself holds a share in the object, which lets the second listener run.
    auto* raw = d.get();
    raw->dispatchEvent(e);
    EXPECT_EQ(after, 1) << "the dispatch finishes on the object it kept alive";
    EXPECT_EQ(d, nullptr);
}

// With a unique_ptr the dispatch cannot hold a share in the object, so after each listener it has
// to notice the destruction and stop, where the shared case above carries on.
TEST(EventDispatcher, ListenerMayDestroyADispatcherThatIsNotShared)
{
    auto owned = std::make_unique<EventDispatcher>();
    int after = 0;
    owned->addEventListener("x", Listener::function([&](Event&) { owned.reset(); }));
    owned->addEventListener("x", Listener::function([&](Event&) { ++after; }));
    Event e("x");
    owned->dispatchEvent(e); // must not touch the destroyed object's lists
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(after, 0) << "a destroyed dispatcher runs no more listeners";
}
