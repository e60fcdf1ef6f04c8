/*
 * Stores four entries, one of them a rewrite, and checks that the list keeps insertion order while
 * the rewritten key keeps its place; the entries are static, so the test clears them before and
 * after.
 */
#include "platform/app/ApplicationMeta.h"

#include <gtest/gtest.h>

using platform::app::ApplicationMeta;

TEST(ApplicationMetaTest, KeepsTheOrderWrittenAndTheFirstPlaceOfARewrittenKey)
{
    ApplicationMeta::clear();
    ApplicationMeta::set("build", "3");
    ApplicationMeta::set("company", "A");
    ApplicationMeta::set("file", "Marrowdune");
    ApplicationMeta::set("company", "B");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ApplicationMeta::all(), (Entries{{"build", "3"}, {"company", "B"}, {"file", "Marrowdune"}}));
    EXPECT_EQ(ApplicationMeta::get("file"), "Marrowdune");
    // A missing key reads as an empty string, so only has() can tell it from a stored empty value.
    EXPECT_EQ(ApplicationMeta::get("missing"), "");
    EXPECT_FALSE(ApplicationMeta::has("missing"));
    ApplicationMeta::clear();
}
