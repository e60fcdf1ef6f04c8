#pragma once
// The signed-in user: the session token every service request carries, the user's id and development teams,
// and the layout of a user's files on the asset host. One User per run, made by the start-up and held by the
// world. The token lives in memory only: it is never logged or stored.

#include "platform/runtime/Json.h"

#include <functional>
#include <optional>
#include <string>

namespace server {
class RESTClientEvent;
}

namespace model {

class User {
public:
    User() = default;

    // The session token; absent until the start-up or a sign-in sets it.
    std::optional<std::string> authToken;

    // The signed-in user's id; 0 until set.
    static inline int id = 0;
    // The user's team records as the service sends them (each with at least "id" and "name"); an array.
    static inline platform::runtime::Json::Value teams = platform::runtime::Json::Value::array();
    // Receives the next team reply (and every later one until replaced).
    static inline std::function<void()> teamCallback;

    // The shard key of a user id on the asset host: "1" + the decimal id when it has one character, else its
    // first two characters (7 -> "17", 12345 -> "12", -5 -> "-5").
    static std::string assetKey(int userId);
    // "/assets/users/" + key + "/user_" + user id + "/game_" + game id + "/".
    static std::string assetPath(int userId, int gameId);

    // Asks the service for the user's teams; `callback` runs once the reply (or a failure) has been handled.
    static void loadTeams(std::function<void()> callback);
    // The team reply, success and failure alike: teams is the reply's "teams" list, or empty when the reply
    // holds none (a failure, null, anything but a record).
    static void onTeamResponse(server::RESTClientEvent& event);

    // This system keeps no settings: reading answers absent, writing keeps nothing and answers false. The value
    // (an e-mail address, a password) is never logged.
    static std::optional<std::string> readSetting(const std::string& key);
    static bool writeSetting(const std::string& key, const std::string& value);
};

} // namespace model
