/*
 * Checks the window settings as they are by default, after start arguments and after a JSON
 * config. Each check begins with a newly constructed object, so nothing carries over between
 * cases. A value that is refused has to leave the field as it was and put a line in the log, which
 * a LogCapture made before the call collects.
 */
#include "platform/app/WindowAttributes.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::app::WindowAttributes;

TEST(WindowAttributesTest, DefaultsAreTheProgramsWindow)
{
    WindowAttributes a;
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 384);
    EXPECT_TRUE(a.resizable);
    EXPECT_FALSE(a.allowHighDPI);
    EXPECT_FALSE(a.fullscreen);
    EXPECT_EQ(a.title, "Marrowdune");
    EXPECT_EQ(a.frameRate, 30);
    EXPECT_FALSE(a.x.has_value());
    EXPECT_TRUE(a.context.stencil);
    EXPECT_FALSE(a.context.vsync);
    EXPECT_EQ(a.context.background, 0xFFFFFFu);
    // A default-constructed JSON value is null, and empty() is true for null as well, so
    // is_object() is what tells the two apart.
    EXPECT_TRUE(a.parameters.is_object() && a.parameters.empty());
}

TEST(WindowAttributesTest, StartArgumentsOverrideSizeAndFullScreen)
{
    struct Case {
        std::vector<std::string> args;
        int width;
        int height;
        bool fullscreen;
        bool logged;
    };
    // When an option is repeated the last one wins. A number must be positive, fit and use up its
    // whole text, so "12x" is refused, not read as 12. Options with other names, "--widthx"
    // included, are passed over without logging.
    const Case cases[] = {
        {{}, 640, 384, false, false},
        {{"--width=1024", "--height=768"}, 1024, 768, false, false},
        {{"--fullscreen"}, 640, 384, true, false},
        {{"--fullscreen=true", "--fullscreen=false"}, 640, 384, false, false},
        {{"--width=abc"}, 640, 384, false, true},
        {{"--width=-5", "--height=0"}, 640, 384, false, true},
        {{"--width=12x"}, 640, 384, false, true},
        {{"--width=99999999999999999999"}, 640, 384, false, true},
        {{"--fullscreen=maybe"}, 640, 384, false, true},
        {{"--other", "file.txt", "--widthx=3"}, 640, 384, false, false},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        // Made anew for each row, so a line logged by one case cannot count for the next.
        testsupport::LogCapture logs;
        WindowAttributes a;
        a.parseArguments(c.args);
        EXPECT_EQ(a.width, c.width);
        EXPECT_EQ(a.height, c.height);
        EXPECT_EQ(a.fullscreen, c.fullscreen);
        EXPECT_EQ(!logs.lines().empty(), c.logged);
    }

    const char* argv[] = {"quarvel", "--width=800", nullptr};
    WindowAttributes fromMain;
    fromMain.parseArguments(2, argv);
    EXPECT_EQ(fromMain.width, 800);
}

TEST(WindowAttributesTest, ConfigFieldsGoToTheWindowThenTheContext)
{
    testsupport::LogCapture logs;
    WindowAttributes a;
    a.applyConfig(nlohmann::ordered_json::parse(
        R"({"width": 300, "title": "T", "vsync": true, "stencil": false, "background": 0, "unknown": 1,
            "resizable": "yes", "x": 10})"));
    EXPECT_EQ(a.width, 300);
    EXPECT_EQ(a.title, "T");
    EXPECT_TRUE(a.context.vsync);
    EXPECT_FALSE(a.context.stencil);
    // Zero is a real colour here and has to replace the default 0xFFFFFF, not pass for a missing
    // value.
    EXPECT_EQ(a.context.background, 0u);
    EXPECT_TRUE(a.resizable); // wrong type: ignored, logged
    EXPECT_TRUE(logs.contains("resizable"));
    EXPECT_EQ(a.x, 10);
}
