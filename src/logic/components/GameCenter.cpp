/*
 * Turns incoming signals into calls on the platform's game service. The first node constructed
 * asks for sign-in and sets a flag shared by all nodes, so later ones skip it. After that, input 0
 * reports the value as a score and input 1 opens the board, both under the node's leaderboardID.
 */
#include "logic/components/GameCenter.h"

#include "platform/net/GameCenter.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::components {

void GameCenter::construct(IBehaviorHost& host, const Value* data)
{
    name = "Leader Board";
    iconName = "award.png";
    passIndices = {true, true};
    inputNames = {"score", "display"};
    outputNames = {"out", "out"};
    initNode(host, data, 2, 2);
    serializable(data,
                 {SavedKey::text<GameCenter>(
                     "leaderboardID", [](const GameCenter& n) { return std::optional<std::string>(n.leaderboardID); },
                     [](GameCenter& n, const std::optional<std::string>& v) { n.leaderboardID = v.value_or(""); })});
    // The flag records that sign-in was requested, not that it succeeded; nothing here waits for
    // an answer.
    if (!gcInitialized) {
        platform::net::GameCenter::authenticate();
        gcInitialized = true;
        QLOG("GameCenter initialized");
    }
}

void GameCenter::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    if (inputIndex == 0) {
        QLOG("Evaluate Leaderboard - new high score:", value);
        platform::net::GameCenter::reportScore(leaderboardID, value);
    } else if (inputIndex == 1) {
        QLOG("Evaluate Leaderboard - show Leaderboard");
        platform::net::GameCenter::showLeaderboard(leaderboardID);
    } else {
        QLOG("ERROR: unknown index ", inputIndex);
    }
    // Runs after every signal, an unknown index included, and passes the value on under the index
    // it came in with.
    evaluateOutputs(entity, value, inputIndex);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> GameCenter::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<GameCenter>::create(*this, "mobile-device-leader-board");
}

} // namespace logic::components
