/*
 * Turns a "go" signal into a request held by the current level: the globals are reset, the level's
 * next level becomes the first of the world's list, and only then the signal goes on.
 */
#include "logic/gameflow/RestartGame.h"

#include "game/Level.h"
#include "game/World.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::gameflow {

void RestartGame::construct(IBehaviorHost& host, const Value* data)
{
    name = "RestartGame";
    iconName = "control_start_blue.png";
    passIndices = {true};
    inputNames = {"go"};
    outputNames = {"out"};
    initNode(host, data, 1, 1);
    set_active(true);
}

void RestartGame::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    if (!game::World::exists()) return;
    auto world = game::World::get_instance();
    auto level = world->get_currentLevel();
    // Tested before Node::evaluate, so a refused signal changes nothing and is not passed on.
    // Having no current level counts as a refusal too.
    if (!level || level->loading || !level->get_loaded()) {
        QLOG("Warning: Already restarting, refusing to do it again");
        return;
    }
    QLOG("Restart!");
    Node::evaluate(entity, value, inputIndex);
    game::Level::resetGlobals();
    // An empty level list gives a null next level.
    level->nextLevel = world->levels.empty() ? nullptr : world->levels.front();
    evaluateOutputs(entity, value, 0);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> RestartGame::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<RestartGame>::create(*this, "game-flow-restart-game");
}

} // namespace logic::gameflow
