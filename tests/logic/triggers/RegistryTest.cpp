/*
 * Holds the registry entries of the trigger nodes and the conversion of key codes to text against
 * two fixed tables. The registry test registers the types, looks up each row by its type string
 * and compares label and group, then counts the entries with the trigger prefix, so table and
 * registry have to match in both directions. The registry is reached through one shared instance,
 * while the conversion is a static call that needs no setup.
 */
#include "logic/NodeRegistry.h"
#include "logic/triggers/KeyboardProperties.h"
#include "logic/triggers/TriggerNodes.h"

#include <gtest/gtest.h>

// The palette entries of the trigger types and the key names the Keyboard node shows.

using logic::triggers::KeyboardProperties;

TEST(TriggerRegistry, EveryTriggerTypeHasItsPaletteEntry)
{
    logic::triggers::registerTriggerNodes();
    logic::triggers::registerTriggerNodes(); // a second call changes nothing
    struct Row {
        const char* type;
        const char* label;
        const char* group;
    };
    const Row rows[] = {
        {"logic.triggers.Timer", "Timer", "Triggers"},
        {"logic.triggers.Always", "Always", "Triggers"},
        {"logic.triggers.Once", "Once", "Triggers"},
        {"logic.triggers.Shake", "Shake", "Mobile Device"},
        {"logic.triggers.Proximity", "Proximity", "Triggers"},
        {"logic.triggers.MouseMove", "MouseMove", "Triggers"},
        {"logic.triggers.MouseClick", "MouseClick", "Triggers"},
        {"logic.triggers.Keyboard", "Keyboard", "Triggers"},
        {"logic.triggers.Collision", "Collision", "Triggers"},
    };
    auto& registry = logic::NodeRegistry::instance();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        const auto* entry = registry.entry(r.type);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->label, r.label);
        EXPECT_EQ(entry->group, r.group);
    }
    size_t triggers = 0;
    // rfind with position 0 can match only at the start, so this is a prefix test. A tenth trigger
    // type registered without a row above would give 10 against the 9 rows and fail.
    for (const auto& e : registry.entries())
        if (e.type.rfind("logic.triggers.", 0) == 0) ++triggers;
    EXPECT_EQ(triggers, std::size(rows));
}

TEST(KeyNames, NamedKeysAndSingleCharacters)
{
    const std::pair<int, std::string> rows[] = {
        {0, ""},
        {8, "Backspace"},
        {9, "Tab"},
        {13, "Enter"},
        {16, "Shift"},
        {17, "Control"},
        {19, "Pause/Break"},
        {20, "CapsLock"},
        {27, "Esc"},
        {32, "Spacebar"},
        {33, "PageUp"},
        {34, "PageDown"},
        {35, "End"},
        {36, "Home"},
        {37, "Left"},
        {38, "Up"},
        {39, "Right"},
        {40, "Down"},
        {45, "Insert"},
        {46, "Delete"},
        {144, "NumLock"},
        {145, "ScrLk"},
        {186, ";"},
        {187, "="},
        {188, ","},
        {189, "-"},
        {190, "."},
        {191, "/"},
        {192, "`"},
        {219, "["},
        {220, "\\"},
        {221, "]"},
        {222, "\""},
        // Others are the character with that code.
        {65, "A"},
        {90, "Z"},
        {48, "0"},
        {112, "p"},
        {233, "\xC3\xA9"},
        // No character at all.
        {-5, ""},
        {0xD800, ""},
        {0x110000, ""},
    };
    // Code 233 (0xE9) becomes the two UTF-8 bytes C3 A9, whereas 0xD800 is a surrogate and
    // 0x110000 lies one past the last code point, so both give an empty text, as the negative code
    // does.
    for (const auto& [code, name] : rows) EXPECT_EQ(KeyboardProperties::codeToString(code), name) << code;
}
