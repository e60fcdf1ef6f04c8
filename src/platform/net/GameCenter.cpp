/*
 * Writes each leaderboard request as a line of text into one process-wide list, which calls()
 * reads and clearCalls() empties.
 */
#include "platform/net/GameCenter.h"

namespace platform::net {

std::vector<std::string>& GameCenter::log()
{
    static std::vector<std::string> entries;
    return entries;
}

const std::vector<std::string>& GameCenter::calls()
{
    // A reference to the live list: copy it before clearCalls() if the entries are still needed.
    return log();
}

void GameCenter::clearCalls()
{
    log().clear();
}

void GameCenter::authenticate()
{
    log().push_back("authenticate()");
}

void GameCenter::reportScore(const std::string& leaderboardID, int score)
{
    log().push_back("reportScore(" + leaderboardID + ", " + std::to_string(score) + ")");
}

void GameCenter::showLeaderboard(const std::string& leaderboardID)
{
    log().push_back("showLeaderboard(" + leaderboardID + ")");
}

} // namespace platform::net
