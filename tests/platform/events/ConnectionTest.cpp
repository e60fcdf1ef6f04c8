// Connection handles, listeners on objects that are not shared yet, and the "enterFrame" broadcast delivered at
// its targets only.
#include "platform/events/EventDispatcher.h"
#include "platform/runtime/RuntimeContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::events;

namespace {

struct Node : EventDispatcher {
    std::string name;
    Node* parent = nullptr;
    std::vector<std::string>* log = nullptr;
    explicit Node(std::string n, Node* p = nullptr) : name(std::move(n)), parent(p) { }
    void collectPropagationPath(std::vector<EventDispatcher*>& out) const override
    {
        for (Node* n = parent; n; n = n->parent) out.push_back(n);
    }
    void onEvent(Event& e) { log->push_back(name + ":" + e.type()); }
};

} // namespace

TEST(Connection, RemovesTheLambdaItStandsFor)
{
    auto d = std::make_shared<EventDispatcher>();
    std::vector<std::string> calls;
    Connection first = d->addEventListener("x", [&](Event&) { calls.push_back("first"); });
    d->addEventListener("x", [&](Event&) { calls.push_back("second"); });
    EXPECT_TRUE(first.connected());
    Event e("x");
    d->dispatchEvent(e);
    first.disconnect();
    EXPECT_FALSE(first.connected());
    d->dispatchEvent(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "second"}));
    first.disconnect(); // again: nothing left to remove
    EXPECT_TRUE(d->hasEventListener("x"));
}

TEST(Connection, ScopedHandleRemovesWhenDroppedAndHoldsNothingAlive)
{
    auto d = std::make_shared<EventDispatcher>();
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    {
        ScopedConnection scoped = d->addEventListener("x", [captured](Event&) { ++*captured; });
        captured.reset();
        Event e("x");
        d->dispatchEvent(e);
        EXPECT_EQ(*watch.lock(), 1);
        EXPECT_TRUE(scoped.connected());
    }
    EXPECT_FALSE(d->hasEventListener("x"));
    // The registration held the lambda; with it gone, so is what it captured.
    EXPECT_TRUE(watch.expired());

    // A handle that outlives its dispatcher is simply disconnected.
    ScopedConnection late = d->addEventListener("y", [](Event&) {});
    d.reset();
    EXPECT_FALSE(late.connected());
    late.disconnect();

    // release() keeps the registration for good.
    auto kept = std::make_shared<EventDispatcher>();
    Connection handle;
    {
        ScopedConnection scoped = kept->addEventListener("z", [](Event&) {});
        handle = scoped.release();
    }
    EXPECT_TRUE(kept->hasEventListener("z"));
    handle.disconnect();
    EXPECT_FALSE(kept->hasEventListener("z"));
}

TEST(Connection, MethodListenerOnAnUnsharedObjectIsLoggedAndRefusedInValidationBuilds)
{
    testsupport::LogCapture log;
    auto target = std::make_shared<EventDispatcher>();
    std::vector<std::string> calls;
    {
        Node unshared("unshared");
        unshared.log = &calls;
        Listener listener = Listener::method(&unshared, &Node::onEvent);
        EXPECT_TRUE(listener.isUnfollowed());
        Connection added = target->addEventListener("x", listener);
        EXPECT_TRUE(log.contains("not shared yet"));
#ifdef QUARVEL_VALIDATE
        EXPECT_FALSE(added.connected());
        EXPECT_FALSE(target->hasEventListener("x"));
#else
        EXPECT_TRUE(target->hasEventListener("x"));
        target->removeEventListener("x", listener); // removal works by identity
        EXPECT_FALSE(target->hasEventListener("x"));
#endif
        // On its own dispatcher such a listener is as safe as the dispatcher itself: accepted, not logged.
        log.clear();
        unshared.addEventListener("own", &unshared, &Node::onEvent);
        EXPECT_FALSE(log.contains("not shared yet"));
        Event own("own");
        unshared.dispatchEvent(own);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"unshared:own"}));

    // Once shared it is followed like any other.
    auto shared = std::make_shared<Node>("shared");
    shared->log = &calls;
    EXPECT_FALSE(Listener::method(shared.get(), &Node::onEvent).isUnfollowed());
}

TEST(Broadcast, EnterFrameReachesEachListenerAtItsTargetOnly)
{
    platform::runtime::RuntimeContext::rebuild();
    std::vector<std::string> calls;
    auto parent = std::make_shared<Node>("parent");
    auto child = std::make_shared<Node>("child", parent.get());
    parent->log = child->log = &calls;
    // A capture listener of the parent is not a listener of the child's broadcast.
    parent->addEventListener(Event::ENTER_FRAME, parent.get(), &Node::onEvent, true);
    child->addEventListener(Event::ENTER_FRAME, child.get(), &Node::onEvent);
    child->addEventListener(Event::ENTER_FRAME, [&](Event& e) {
        calls.push_back(std::string("phase ") + (e.eventPhase() == EventPhase::AT_TARGET ? "target" : "other"));
        e.stopImmediatePropagation(); // ends this target's turn only
    });
    auto other = std::make_shared<Node>("other");
    other->log = &calls;
    other->addEventListener(Event::ENTER_FRAME, other.get(), &Node::onEvent);

    EventDispatcher::broadcastEnterFrame();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"parent:enterFrame", "child:enterFrame", "phase target", "other:enterFrame"}));
    EXPECT_EQ(EventDispatcher::enterFrameListenerCount(), 3u);
}

TEST(Broadcast, LastMembersHearItAfterEveryOrdinaryOneWhenEverTheyJoined)
{
    platform::runtime::RuntimeContext::rebuild();
    std::vector<std::string> calls;
    auto early = std::make_shared<Node>("early");
    auto step = std::make_shared<Node>("step");
    auto late = std::make_shared<Node>("late");
    early->log = step->log = late->log = &calls;
    step->setBroadcastLast(true);
    early->addEventListener(Event::ENTER_FRAME, early.get(), &Node::onEvent);
    step->addEventListener(Event::ENTER_FRAME, step.get(), &Node::onEvent);
    late->addEventListener(Event::ENTER_FRAME, late.get(), &Node::onEvent);
    EventDispatcher::broadcastEnterFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"early:enterFrame", "late:enterFrame", "step:enterFrame"}));
}

TEST(Broadcast, ListenersOfOneContextNeverReachTheNext)
{
    platform::runtime::RuntimeContext::rebuild();
    int heard = 0;
    auto survivor = std::make_shared<EventDispatcher>();
    survivor->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++heard; });
    EventDispatcher::broadcastEnterFrame();
    EXPECT_EQ(heard, 1);

    platform::runtime::RuntimeContext::rebuild();
    EXPECT_EQ(EventDispatcher::enterFrameListenerCount(), 0u);
    EventDispatcher::broadcastEnterFrame();
    EXPECT_EQ(heard, 1);
    // Listening again joins the new context's broadcast.
    survivor->removeAllEventListeners();
    survivor->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++heard; });
    EventDispatcher::broadcastEnterFrame();
    EXPECT_EQ(heard, 2);
}

TEST(Broadcast, MembersLeavingAndJoiningDuringABroadcastKeepEveryOtherMemberInPlace)
{
    platform::runtime::RuntimeContext::rebuild();
    std::vector<std::string> heard;
    std::vector<std::shared_ptr<EventDispatcher>> members(5);
    auto listen = [&](int i) {
        members[i]->addEventListener(Event::ENTER_FRAME, [&heard, i](Event&) { heard.push_back(std::to_string(i)); });
    };
    for (int i = 0; i < 4; ++i) {
        members[i] = std::make_shared<EventDispatcher>();
        listen(i);
    }
    // Member 0 drops member 1 and brings in member 4 while the broadcast runs.
    members[0]->addEventListener(Event::ENTER_FRAME, [&](Event&) {
        if (members[1]) {
            members[1].reset();
            members[4] = std::make_shared<EventDispatcher>();
            listen(4);
        }
    });
    EventDispatcher::broadcastEnterFrame();
    EXPECT_EQ(heard, (std::vector<std::string>{"0", "2", "3"}));

    // After the list closed its gaps, a member leaving takes only itself out.
    members[3]->removeAllEventListeners();
    heard.clear();
    EventDispatcher::broadcastEnterFrame();
    EXPECT_EQ(heard, (std::vector<std::string>{"0", "2", "4"}));
    EXPECT_EQ(EventDispatcher::enterFrameListenerCount(), 3u);
    members[2].reset();
    heard.clear();
    EventDispatcher::broadcastEnterFrame();
    EXPECT_EQ(heard, (std::vector<std::string>{"0", "4"}));
}

// A member with one listener is called without a look at its list: what that listener does to its own member
// (removing itself, dropping the member, broadcasting again) must still leave its handler in place until it returns.
TEST(Broadcast, AMembersOnlyListenerMayRemoveItselfDropItsMemberOrBroadcastAgain)
{
    platform::runtime::RuntimeContext::rebuild();
    std::vector<std::string> heard;
    auto quits = std::make_shared<EventDispatcher>();
    auto dies = std::make_shared<EventDispatcher>();
    auto nests = std::make_shared<EventDispatcher>();
    auto stays = std::make_shared<EventDispatcher>();
    Connection quit, nest;
    // The names are captured by value: a handler freed during its own call reads freed memory.
    quit = quits->addEventListener(Event::ENTER_FRAME, [&, name = std::string("quits")](Event&) {
        quit.disconnect();
        heard.push_back(name);
    });
    dies->addEventListener(Event::ENTER_FRAME, [&, name = std::string("dies")](Event&) {
        dies.reset();
        heard.push_back(name);
    });
    nest = nests->addEventListener(Event::ENTER_FRAME, [&, name = std::string("nests"), depth = 0](Event&) mutable {
        if (depth++ == 0) {
            EventDispatcher::broadcastEnterFrame();
            nest.disconnect();
        }
        heard.push_back(name);
    });
    stays->addEventListener(Event::ENTER_FRAME, [&](Event&) { heard.push_back("stays"); });

    EventDispatcher::broadcastEnterFrame();
    EXPECT_EQ(heard, (std::vector<std::string>{"quits", "dies", "nests", "stays", "nests", "stays"}));
    EXPECT_EQ(dies, nullptr);
    EXPECT_EQ(EventDispatcher::enterFrameListenerCount(), 1u);
    heard.clear();
    EventDispatcher::broadcastEnterFrame();
    EXPECT_EQ(heard, (std::vector<std::string>{"stays"}));
}
