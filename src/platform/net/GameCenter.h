#pragma once
// Leaderboards. The desktop has no game service: every call returns at once and reports nothing back.
// Calls are recorded in order so probes can see what a game asked for.

#include <string>
#include <vector>

namespace platform::net {

class GameCenter {
public:
    static void authenticate();
    static void reportScore(const std::string& leaderboardID, int score);
    static void showLeaderboard(const std::string& leaderboardID);

    // "reportScore(board, 10)" ... in call order.
    static const std::vector<std::string>& calls();
    static void clearCalls();

private:
    static std::vector<std::string>& log();
};

} // namespace platform::net
