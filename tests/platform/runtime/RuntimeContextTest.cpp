// The runtime context: services made once per context and ended newest first, posted work handed to the loop
// thread and dropped with its context, reset hooks, and links that tell whether their object is still there.
#include "platform/runtime/RuntimeContext.h"

#include "platform/runtime/WeakRef.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using platform::runtime::RuntimeContext;
using platform::runtime::WeakRef;

namespace {

std::vector<std::string>& journal()
{
    static std::vector<std::string> lines;
    return lines;
}

struct First {
    First() { journal().push_back("make first"); }
    ~First() { journal().push_back("end first"); }
    int value = 0;
};

// Asks for First while it is made, so First is older and must outlive it.
struct Second {
    Second() : first(RuntimeContext::current().get<First>()) { journal().push_back("make second"); }
    ~Second() { journal().push_back("end second, first still " + std::to_string(first.value)); }
    First& first;
};

// Counts the destructions of what a posted closure captured.
struct Token {
    explicit Token(int& count) : count(count) { }
    ~Token() { ++count; }
    int& count;
};

// A static whose end is noted outside it.
bool g_waitingEnded = false;
struct Waiting {
    ~Waiting() { g_waitingEnded = true; }
    std::vector<std::string> clients{"a client"};
};

} // namespace

TEST(RuntimeContext, ServicesAreMadeOnceAndEndNewestFirst)
{
    RuntimeContext::rebuild();
    journal().clear();
    auto& context = RuntimeContext::current();
    EXPECT_EQ(context.find<First>(), nullptr);
    context.get<Second>().first.value = 7;
    EXPECT_EQ(&context.get<First>(), &context.get<Second>().first);
    EXPECT_EQ(journal(), (std::vector<std::string>{"make first", "make second"}));

    uint64_t before = context.generation();
    auto& fresh = RuntimeContext::rebuild();
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"make first", "make second", "end second, first still 7", "end first"}));
    EXPECT_GT(fresh.generation(), before);
    EXPECT_EQ(fresh.find<First>(), nullptr);
    EXPECT_EQ(fresh.get<First>().value, 0);
    // Ended here, while the journal still exists (the context of a program without an application ends at exit).
    RuntimeContext::shutdown();
}

TEST(RuntimeContext, PostedWorkRunsOnDrainAndIsDroppedWithItsContext)
{
    auto& context = RuntimeContext::rebuild();
    std::vector<int> ran;
    RuntimeContext::post([&] { ran.push_back(1); });
    // Work posted from another thread waits for the loop thread as well.
    std::thread worker([&] { RuntimeContext::post([&] { ran.push_back(2); }); });
    worker.join();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(context.pendingPosted(), 2u);
    EXPECT_EQ(context.drainPosted(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    // What one context left waiting never runs in the next; what it captured is released on the way.
    int released = 0;
    {
        auto token = std::make_shared<Token>(released);
        RuntimeContext::post([token, &ran] { ran.push_back(3); });
    }
    auto& next = RuntimeContext::rebuild();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(next.pendingPosted(), 0u);
    EXPECT_EQ(next.drainPosted(), 0u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// A hook on a static made after the context (the usual first-use registration) still finds it alive when the
// program exits with the context live.
TEST(RuntimeContextDeathTest, AHookOnALaterStaticRunsBeforeThatStaticGoesAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RuntimeContext::current();
            static Waiting waiting;
            RuntimeContext::addResetHook([] {
                if (g_waitingEnded) std::_Exit(3); // the static went first: what the old order did
                waiting.clients.clear();
            });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RuntimeContext, ResetHooksRunWhenAContextEnds)
{
    static int resets = 0;
    static bool registered = false;
    if (!registered) {
        registered = true;
        RuntimeContext::addResetHook([] { ++resets; });
    }
    RuntimeContext::current();
    int before = resets;
    RuntimeContext::rebuild();
    EXPECT_EQ(resets, before + 1);
    RuntimeContext::shutdown();
    EXPECT_EQ(RuntimeContext::live(), nullptr);
    EXPECT_EQ(resets, before + 2);
    RuntimeContext::shutdown(); // none live: nothing to end
    EXPECT_EQ(resets, before + 2);
    EXPECT_NE(&RuntimeContext::current(), nullptr);
}

TEST(WeakRef, FollowsItsObjectAndReportsItGone)
{
    struct Node : std::enable_shared_from_this<Node> {
        int id = 4;
    };
    auto node = std::make_shared<Node>();
    auto link = WeakRef<Node>::of(node.get());
    ASSERT_EQ(link.get(), node.get());
    EXPECT_EQ(link.lock()->id, 4);
    EXPECT_TRUE(link.isGuarded());
    WeakRef<Node> same(node);
    EXPECT_TRUE(link.sameOwner(same));

    Node unshared;
    EXPECT_FALSE(WeakRef<Node>::isShared(&unshared));
    EXPECT_EQ(WeakRef<Node>::of(&unshared).get(), nullptr); // cannot be followed: links nothing
    auto vouched = WeakRef<Node>::unguarded(&unshared);
    EXPECT_EQ(vouched.get(), &unshared);
    EXPECT_FALSE(vouched.isGuarded());

    auto owner = std::make_shared<int>(1);
    auto tied = WeakRef<const void>::tiedTo(owner);
    EXPECT_FALSE(tied.expired());
    owner.reset();
    EXPECT_TRUE(tied.expired());
    EXPECT_TRUE(WeakRef<const void>::tiedTo({}).expired());

    node.reset();
    EXPECT_EQ(link.get(), nullptr);
    EXPECT_EQ(link.lock(), nullptr);
    EXPECT_TRUE(link.expired());
}
