/*
 * Chooses the level to follow by setting nextLevel on the current level; the switch itself is not
 * made here. Without a level name the next one in the world's list is taken, RESTART_CURRENT picks
 * the current level again, and other texts are compared with the level names.
 */
#include "logic/gameflow/NextLevel.h"

#include "game/Level.h"
#include "game/World.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::gameflow {

void NextLevel::construct(IBehaviorHost& host, const Value* data)
{
    name = "NextLevel";
    iconName = "next_level.png";
    passIndices = {true};
    inputNames = {"go"};
    outputNames = {"out"};
    initNode(host, data, 1, 1);
    // A level name is a text: a stored number names no level (a level called "5" is chosen by the text "5").
    SavedKey levelName = SavedKey::text<NextLevel>(
        "levelName", [](const NextLevel& n) { return n._levelName; },
        [](NextLevel& n, const std::optional<std::string>& v) { n.set_levelName(v); });
    // The original writer is copied out first, because the wrapper replaces it and still calls it.
    // A value that is neither null nor text gets an error text back and never reaches
    // set_levelName.
    auto write = levelName.write;
    levelName.write = [write](Node& n, const Value& v) -> std::optional<std::string> {
        if (!v.is_null() && !v.is_string()) return "not a text: " + platform::runtime::Json::stringify(v);
        return write(n, v);
    };
    serializable(data, {std::move(levelName)});
    set_active(true);
    set_status(_levelName);
}

void NextLevel::set_levelName(const std::optional<std::string>& value)
{
    _levelName = value;
    set_status(_levelName);
}

void NextLevel::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    if (!game::World::exists()) return;
    auto world = game::World::get_instance();
    auto current = world->get_currentLevel();
    if (!current) return;
    // The walks below may not change the list, but a level switch could: walk a copy.
    auto levels = world->levels;
    if (!_levelName) {
        QLOG("No level chosen, autoselect next level...");
        bool currentFound = false;
        // The flag is tested before it is set, so the match itself is passed over: with levels A,
        // B, C and B current, the turn of B sets it and the turn of C picks C. This branch returns
        // without firing the output.
        for (const auto& level : levels) {
            if (currentFound) {
                QLOG("next level found: '", level->name(), "', changing...");
                current->nextLevel = level;
                return;
            }
            if (level->name() == current->name()) currentFound = true;
        }
        QLOG("we're on the last level, no dice...");
        return;
    }
    if (*_levelName == RESTART_CURRENT) {
        QLOG("restart current level");
        current->nextLevel = current;
    } else {
        // The loop does not stop at a match, so the last of several levels with the same name
        // wins. With no match nextLevel stays unchanged, and the output fires all the same.
        for (const auto& level : levels)
            if (level->name() == *_levelName) current->nextLevel = level;
    }
    evaluateOutputs(entity, value, 0);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> NextLevel::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<NextLevel>::create(*this, "game-flow-next-level");
}

} // namespace logic::gameflow
