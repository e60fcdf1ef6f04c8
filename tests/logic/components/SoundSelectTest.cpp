#include "ui/SoundSelect.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

// How a stored sound name tells an uploaded sound (a user folder, "/", the file) from a built-in one.

TEST(SoundSelect, UserFolderAndShortName)
{
    struct Case {
        const char* name;
        std::optional<std::string> prefix;
        std::optional<std::string> shortName;
        bool loggedInvalid;
    };
    const Case cases[] = {
        {"menu/x", "menu", "x", false},
        {"u123/x", std::nullopt, "x", true}, // a folder part must end in "u"
        {"abc/def/ghi", std::nullopt, "def", true},
        {"effects/boom.mp3", std::nullopt, "boom.mp3", true},
        {"boom.mp3", std::nullopt, std::nullopt, false},
        {"/x", std::nullopt, "x", true},
        {"", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        EXPECT_EQ(ui::SoundSelect::getUserPrefix(c.name), c.prefix);
        EXPECT_EQ(ui::SoundSelect::stripUserPrefix(c.name), c.shortName);
        EXPECT_EQ(log.contains("prefix found, but not a valid user:"), c.loggedInvalid);
    }
}
