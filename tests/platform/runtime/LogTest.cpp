/*
 * Checks the form of a log line, from the place it names to the text of its values. Each test that
 * writes a line first creates a LogCapture and then reads back what it collected, so the capture
 * must exist before the write.
 */
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using platform::runtime::Log;

TEST(Log, LineIsBaseNameLineAndMessage)
{
    testsupport::LogCapture capture;
    Log::write("/some/dir/World.cpp", 42, "ERROR: something failed");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "World.cpp:42: ERROR: something failed");
}

TEST(Log, MacroUsesThisFile)
{
    testsupport::LogCapture capture;
    QLOG("value=", 3, " name=", "x");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].rfind("LogTest.cpp:", 0), 0u);
    EXPECT_TRUE(capture.contains(": value=3 name=x"));
}

TEST(Log, BaseNameTable)
{
    struct Case {
        const char* path;
        // The base name is what follows the last slash or backslash, so a path ending in a
        // separator gives an empty name.
        const char* base;
    } cases[] = {{"a/b/c.cpp", "c.cpp"}, {"c.cpp", "c.cpp"}, {"a\\b.h", "b.h"}, {"dir/", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Log::baseName(c.path), c.base);
    }
}

TEST(Log, NumbersAndBooleansUseTheProgramTextForm)
{
    testsupport::LogCapture capture;
    QLOG("d=", 1.0 / 3, " one=", 1.0, " small=", 0.00001, " flag=", true, " off=", false, " n=", -7);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains("d=0.333333333333333 one=1 small=1e-05 flag=true off=false n=-7"));
}
