/*
 * Drives the state machine with small states that write their callbacks into a Journal, so the
 * order of enter, exit and think can be compared as a list of strings. A pointer to the Journal is
 * given to the machine as its owner and reaches each state inside a std::any. The states are
 * registered by name during static initialization, and the handles that come back are used to
 * build transitions and to ask for the current state.
 */
#include "model/FSM.h"

#include "model/StateRegistry.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace model;

namespace {

struct Journal {
    std::vector<std::string> calls;
    FSM* machine = nullptr;
};

Journal* journalOf(const std::any& owner)
{
    // any_cast needs the exact stored type, so the machine must be given a non-const Journal*;
    // anything else throws std::bad_any_cast.
    return std::any_cast<Journal*>(owner);
}

struct StateA : FSMState {
    void enter(const std::any& o) override { journalOf(o)->calls.push_back("A.enter"); }
    void exit(const std::any& o) override { journalOf(o)->calls.push_back("A.exit"); }
    void think(double dt, const std::any& o) override
    {
        journalOf(o)->calls.push_back("A.think:" + std::to_string(static_cast<int>(dt * 1000)));
    }
};
struct StateB : FSMState {
    void enter(const std::any& o) override { journalOf(o)->calls.push_back("B.enter"); }
    void exit(const std::any& o) override { journalOf(o)->calls.push_back("B.exit"); }
};
// Decides at once to move on from inside its enter.
struct Bouncer : FSMState {
    void enter(const std::any& o) override
    {
        journalOf(o)->calls.push_back("Bouncer.enter");
        // Needs Journal::machine to be set; the nested send runs to its end before this enter
        // continues.
        journalOf(o)->machine->send("onward");
        journalOf(o)->calls.push_back("Bouncer.enter.end");
    }
};

const StateClass* A = StateRegistry::add<StateA>("test.StateA");
const StateClass* B = StateRegistry::add<StateB>("test.StateB");
const StateClass* BOUNCE = StateRegistry::add<Bouncer>("test.Bouncer");

} // namespace

TEST(FSM, TransitionsAndInvalidEvents)
{
    Journal j;
    FSM fsm(A, &j);
    // The constructor enters the initial state itself, without any event.
    EXPECT_EQ(j.calls, (std::vector<std::string>{"A.enter"}));
    fsm.addTransition({A}, B, "go");
    testsupport::LogCapture log;
    EXPECT_TRUE(fsm.send("go"));
    EXPECT_EQ(j.calls, (std::vector<std::string>{"A.enter", "A.exit", "B.enter"}));
    EXPECT_TRUE(log.contains("FSM> Transition to new state:test.StateB"));
    EXPECT_TRUE(fsm.inState({B}));
    EXPECT_FALSE(fsm.inState({}));

    // "go" is a known event but leads only out of A, so in B it is refused with a log line.
    EXPECT_FALSE(fsm.send("go"));
    EXPECT_TRUE(log.contains("Event 'go' invalid while in state 'test.StateB'"));
    log.clear();
    EXPECT_FALSE(fsm.send("unknown"));
    EXPECT_TRUE(log.lines().empty()) << "an unknown event is ignored silently";

    fsm.addTransition({A}, A, "back");
    fsm.addTransition({B}, A, "back"); // replaces the first
    EXPECT_TRUE(fsm.send("back"));
    EXPECT_TRUE(fsm.inState({A}));
}

TEST(FSM, SelfTransitionMakesANewObjectAndThinkForwards)
{
    Journal j;
    FSM fsm(A, &j);
    FSMState* first = fsm.state.get();
    fsm.addTransition({A, B}, A, "again");
    j.calls.clear();
    EXPECT_TRUE(fsm.send("again"));
    EXPECT_EQ(j.calls, (std::vector<std::string>{"A.exit", "A.enter"}));
    // Only the addresses are compared; the first state must not be used after the transition.
    EXPECT_NE(fsm.state.get(), first);
    j.calls.clear();
    fsm.think(0.25);
    EXPECT_EQ(j.calls, (std::vector<std::string>{"A.think:250"}));
}

TEST(FSM, SendFromEnterTakesFullEffect)
{
    Journal j;
    FSM fsm(A, &j);
    j.machine = &fsm;
    fsm.addTransition({A}, BOUNCE, "bounce");
    fsm.addTransition({BOUNCE}, B, "onward");
    j.calls.clear();
    EXPECT_TRUE(fsm.send("bounce"));
    EXPECT_TRUE(fsm.inState({B}));
    // B is entered while Bouncer's enter is still running, so its end mark comes last. Bouncer's
    // exit is not in the journal because it does not override exit.
    EXPECT_EQ(j.calls, (std::vector<std::string>{"A.exit", "Bouncer.enter", "B.enter", "Bouncer.enter.end"}));
}

TEST(FSM, UnknownInitialStateAndCleanup)
{
    testsupport::LogCapture log;
    Journal j;
    FSM unknown("test.Nowhere", &j);
    EXPECT_TRUE(log.contains("unknown state class 'test.Nowhere'"));
    EXPECT_EQ(unknown.state, nullptr);
    unknown.think(1); // does nothing
    unknown.addTransition({A}, B, "go");
    // The event is known, but without a current state no transition can start from it.
    EXPECT_FALSE(unknown.send("go"));
    EXPECT_TRUE(log.contains("Event 'go' invalid while in state 'null'"));

    FSM byName("test.StateA", &j);
    EXPECT_TRUE(byName.inState({A}));
    byName.cleanup();
    EXPECT_FALSE(byName.inState({A}));
}
