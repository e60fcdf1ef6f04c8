// The analytics hooks with and without a hosting page's bridge.

#include "model/Metrics.h"

#include "model/User.h"
#include "platform/net/ExternalInterface.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using model::Metrics;
using platform::net::ExternalInterface;

namespace {

struct PageCall {
    std::string name;
    std::string args;
};

class MetricsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The page and the user id are static, so without this reset they would carry over into
        // later tests.
        ExternalInterface::reset();
        model::User::id = 0;
    }
    void attachPage()
    {
        // The handler captures the fixture and writes into its calls, so it must be detached
        // before the fixture is destroyed; TearDown does that.
        ExternalInterface::setPage([this](const std::string& name, const std::vector<ExternalInterface::Value>& args) {
            // The arguments are stored as one JSON text, which lets a test compare their number,
            // order and types at once: a user id shows as 42, not "42".
            calls.push_back({name, ExternalInterface::Value(args).dump()});
            return ExternalInterface::Value();
        });
    }
    std::vector<PageCall> calls;
};

TEST_F(MetricsTest, WithoutAPageNothingIsSentOrLogged)
{
    testsupport::LogCapture log;
    Metrics::trackEvent("ui", "soundSelect");
    Metrics::logEvent("beginTutorial");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(MetricsTest, APageReceivesTheEvents)
{
    attachPage();
    testsupport::LogCapture log;
    Metrics::trackEvent("loading", "init");
    Metrics::logEvent("beginTutorial"); // nobody signed in: user 0
    model::User::id = 42;
    Metrics::logEvent("completeTutorial");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, "trackEvent");
    EXPECT_EQ(calls[0].args, R"(["gameClient","loading","init"])");
    EXPECT_EQ(calls[1].name, "quarvel.logEvent");
    EXPECT_EQ(calls[1].args, R"([0,"beginTutorial"])");
    EXPECT_EQ(calls[2].args, R"([42,"completeTutorial"])");
    EXPECT_TRUE(log.hasMessage("Mixpanel Event:completeTutorial for user:42"));
    // The two lines come from the two logEvent calls; the trackEvent call reached the page without
    // adding a third.
    EXPECT_EQ(log.lines().size(), 2u) << "trackEvent logs nothing";
}

} // namespace
