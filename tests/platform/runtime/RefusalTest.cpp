// Calls refused at the platform border: logged with the operation's own file and line and skipped, or thrown
// to a caller that asked for it.
#include "platform/runtime/Refusal.h"

#include "platform/runtime/RuntimeContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using platform::runtime::Error;
using platform::runtime::Refusal;
using platform::runtime::RuntimeContext;

namespace {
// A border operation the way the layer writes one.
int g_value = 0;
bool setValue(int value)
{
    return Refusal::guard([&] {
        if (value < 0) throw Error("Error: value cannot be negative");
        g_value = value;
    });
}
} // namespace

TEST(Refusal, ARefusedCallIsLoggedWithItsOwnPlaceAndSkipped)
{
    RuntimeContext::rebuild();
    testsupport::LogCapture log;
    g_value = 3;
    EXPECT_FALSE(setValue(-1));
    EXPECT_EQ(g_value, 3);
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    EXPECT_EQ(line.rfind("RefusalTest.cpp:", 0), 0u) << line;
    EXPECT_NE(line.find(": Error: value cannot be negative; call skipped"), std::string::npos) << line;
    EXPECT_EQ(Refusal::refusedCount(), 1u);

    EXPECT_TRUE(setValue(5));
    EXPECT_EQ(g_value, 5);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(Refusal, ThrowingScopeHandsTheErrorToTheCallerUntilItEnds)
{
    RuntimeContext::rebuild();
    testsupport::LogCapture log;
    {
        Refusal::Throwing throwing;
        EXPECT_TRUE(Refusal::isThrowing());
        EXPECT_THROW(setValue(-1), Error);
        EXPECT_THROW(Refusal::refuse("Error: by hand"), Error);
    }
    EXPECT_FALSE(Refusal::isThrowing());
    EXPECT_FALSE(setValue(-2));
    EXPECT_EQ(log.lines().size(), 1u);

    // The setting belongs to the context: a fresh one logs again.
    Refusal::Throwing throwing;
    RuntimeContext::rebuild();
    EXPECT_FALSE(Refusal::isThrowing());
    EXPECT_FALSE(setValue(-3));
}
