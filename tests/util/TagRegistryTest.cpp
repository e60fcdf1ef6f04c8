/*
 * Checks how a name that is already taken becomes a free one, and how class and animation names
 * are registered and removed. Renaming works on a set passed in by the caller, whereas the
 * registration test uses the process-wide instance.
 */
#include "util/TagRegistry.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using util::TagRegistry;

namespace {
TagRegistry::NameSet setOf(std::initializer_list<const char*> names)
{
    TagRegistry::NameSet s;
    for (auto* n : names) s.set(n, true);
    return s;
}
} // namespace

TEST(TagRegistry, FindNewNameTable)
{
    // The number after the dash goes up until the name is free: with Box and Box-2 taken, Box ends
    // at Box-3. A leading zero stays, so 09 becomes 010, and in Room1-1 both digits change. Large
    // numbers grow past the 32-bit range without wrapping.
    struct Case {
        const char* input;
        std::initializer_list<const char*> alsoTaken;
        const char* result;
    } cases[] = {
        {"Box", {}, "Box-2"},
        {"Box", {"Box-2"}, "Box-3"},
        {"Box-2", {}, "Box-3"},
        {"Box-9", {}, "Box-10"},
        {"Box-09", {}, "Box-010"},
        {"Room1-1", {}, "Room2-2"},
        {"Gun-3a", {}, "Gun-4a"},
        {"a-2147483647", {}, "a-2147483648"},
        {"a-99999999999999999999999", {}, "a-100000000000000000000000"},
        {"Box-0", {}, "Box-1"},
    };
    TagRegistry registry;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto taken = setOf(c.alsoTaken);
        // The input itself must be in the set, or it would come back unchanged.
        taken.set(c.input, true);
        EXPECT_EQ(registry.findNewName(c.input, taken), c.result);
    }
}

TEST(TagRegistry, FreeNameComesBackUnchangedWithoutLogging)
{
    testsupport::LogCapture log;
    TagRegistry registry;
    EXPECT_EQ(registry.findNewName("Free", setOf({"Box"})), "Free");
    EXPECT_TRUE(log.lines().empty());
    registry.findNewName("Box", setOf({"Box"}));
    EXPECT_TRUE(log.contains("Duplicate name 'Box' found, fixing.."));
    EXPECT_TRUE(log.contains("no match found, new name:Box-2"));
    EXPECT_TRUE(log.contains("Trying:Box-2"));
}

TEST(TagRegistry, ClassAndAnimationSets)
{
    TagRegistry* registry = TagRegistry::get_instance();
    EXPECT_EQ(registry, TagRegistry::get_instance());
    registry->registerClass("Hero");
    registry->registerClass("Hero");
    EXPECT_TRUE(registry->isClassRegistered("Hero"));
    EXPECT_FALSE(registry->isClassRegistered("hero")) << "case-sensitive";
    // The instance is shared, so a count of 1 relies on no earlier code having left a class
    // registered.
    EXPECT_EQ(registry->eClasses.size(), 1u);
    registry->unregisterClass("Nobody");
    registry->unregisterClass("Hero");
    EXPECT_FALSE(registry->isClassRegistered("Hero"));

    // Runs before the first registration of id 7, as the entry would exist afterwards.
    registry->unregisterAnimation(7, "walk");
    EXPECT_FALSE(registry->animations.exists(7)) << "no entry made by unregistering";
    EXPECT_FALSE(registry->isAnimationRegistered(7, "walk"));
    registry->registerAnimation(7, "walk");
    EXPECT_TRUE(registry->isAnimationRegistered(7, "walk"));
    EXPECT_FALSE(registry->isAnimationRegistered(8, "walk"));
}
