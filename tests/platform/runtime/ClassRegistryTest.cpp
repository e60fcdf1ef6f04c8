/*
 * Checks two lookups by name: a registry that builds objects from registered class names, and a
 * table that maps enum names to values. They differ in how they refuse: the registry logs and
 * returns null or false, while fromName() throws. The small Node family gives the registry
 * something to build, and its fields show which class was made and with which arguments.
 */
#include "platform/runtime/ClassRegistry.h"

#include "platform/runtime/EnumNames.h"
#include "platform/runtime/Error.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using platform::runtime::ClassRegistry;
using platform::runtime::EnumNames;

namespace {
// Common base that the registry returns; kind() tells the built classes apart without a cast.
struct Node {
    virtual ~Node() = default;
    virtual std::string kind() const = 0;
    std::string entity;
    int value = 0;
};
struct Keyboard : Node {
    Keyboard(std::string e, int v)
    {
        entity = std::move(e);
        value = v;
    }
    std::string kind() const override { return "keyboard"; }
};
// Doubling the value sets this constructor apart from Keyboard's: create() with 3 gives 6 here and
// 3 there.
struct Timer : Node {
    Timer(std::string e, int v)
    {
        entity = std::move(e);
        value = v * 2;
    }
    std::string kind() const override { return "timer"; }
};

enum class Gravity { TOP, BOTTOM };
} // namespace

TEST(ClassRegistryTest, CreatesOnlyRegisteredNames)
{
    testsupport::LogCapture logs;
    ClassRegistry<Node, std::string, int> registry;
    EXPECT_TRUE(registry.registerType<Keyboard>("logic.triggers.Keyboard"));
    // The other way to register takes a factory instead of a type; its arguments must match the
    // registry's template parameters after the base.
    EXPECT_TRUE(registry.registerClass("logic.triggers.Timer",
                                       [](std::string e, int v) { return std::make_shared<Timer>(std::move(e), v); }));
    EXPECT_EQ(registry.names(), (std::vector<std::string>{"logic.triggers.Keyboard", "logic.triggers.Timer"}));

    struct Case {
        const char* name;
        const char* kind; // null: refused
        int value;
    };
    const Case cases[] = {
        {"logic.triggers.Keyboard", "keyboard", 3},
        {"logic.triggers.Timer", "timer", 6},
        {"logic.triggers.keyboard", nullptr, 0}, // names are exact
        {"std::system", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so a message left by an earlier refusal can't satisfy the check
        // for this one.
        logs.clear();
        auto node = registry.create(c.name, "hero", 3);
        if (!c.kind) {
            EXPECT_EQ(node, nullptr);
            EXPECT_TRUE(logs.contains("no class registered"));
            continue;
        }
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->kind(), c.kind);
        EXPECT_EQ(node->entity, "hero");
        EXPECT_EQ(node->value, c.value);
        EXPECT_TRUE(logs.lines().empty());
    }

    // A second registration of a name, or none at all, is refused and the first stays.
    logs.clear();
    EXPECT_FALSE(registry.registerType<Timer>("logic.triggers.Keyboard"));
    EXPECT_FALSE(registry.registerClass("x", nullptr));
    // One line for each of the two refusals.
    EXPECT_EQ(logs.lines().size(), 2u);
    EXPECT_EQ(registry.create("logic.triggers.Keyboard", "e", 1)->kind(), "keyboard");
    EXPECT_FALSE(registry.has("x"));
}

TEST(EnumNamesTest, UnknownConstructorNamesRaise)
{
    EnumNames<Gravity> names("GravityMode", {{"TOP", Gravity::TOP}, {"BOTTOM", Gravity::BOTTOM}});
    EXPECT_EQ(names.fromName("TOP"), Gravity::TOP);
    EXPECT_EQ(names.fromName("BOTTOM"), Gravity::BOTTOM);
    EXPECT_EQ(names.nameOf(Gravity::BOTTOM), "BOTTOM");
    // find() answers an unknown name with an empty optional, and case counts.
    EXPECT_FALSE(names.find("top").has_value());
    try {
        names.fromName("MIDDLE");
        // Reached only if nothing was thrown. The handler then wants the unknown name in the
        // message, so that the bad input can be traced.
        FAIL() << "an unknown name must raise";
    } catch (const platform::runtime::Error& e) {
        EXPECT_NE(std::string(e.what()).find("MIDDLE"), std::string::npos);
    }
}
