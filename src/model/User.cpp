/*
 * Builds the asset paths of a user's files and loads the user's development teams. loadTeams
 * stores the callback, sends the request and returns; the reply, good or bad, reaches
 * onTeamResponse, which replaces `teams` and then runs the callback. Both are static, so
 * overlapping requests share them and the callback set last serves each reply.
 */
#include "model/User.h"

#include "platform/runtime/Log.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"

namespace model {

using platform::runtime::Json;
using server::RESTClientEvent;

std::string User::assetKey(int userId)
{
    std::string text = std::to_string(userId);
    return text.size() < 2 ? "1" + text : text.substr(0, 2);
}

std::string User::assetPath(int userId, int gameId)
{
    return "/assets/users/" + assetKey(userId) + "/user_" + std::to_string(userId) + "/game_" + std::to_string(gameId) +
           "/";
}

void User::loadTeams(std::function<void()> callback)
{
    QLOG("load dev teams for user:", id);
    teamCallback = std::move(callback);
    auto client = server::RESTClient::create("dev_teams");
    // Only the address of this static is used, and it stays valid after the function has returned.
    static const char tag = 0;
    auto listener = platform::events::Listener::function(&tag, &tag, [](platform::events::Event& event) {
        if (auto* reply = dynamic_cast<RESTClientEvent*>(&event)) onTeamResponse(*reply);
    });
    client->addEventListener(RESTClientEvent::SUCCESS, listener);
    client->addEventListener(RESTClientEvent::FAILURE, listener);
    // The client holds itself until its reply is in.
    client->invoke("mine");
}

void User::onTeamResponse(RESTClientEvent& event)
{
    const Json::Value& reply = event.response;
    // Emptied first, so every path that finds no usable list leaves an empty array and not the
    // teams of an earlier reply.
    teams = Json::Value::array();
    if (!reply.is_object()) {
        QLOG("ERROR: dev teams reply is not a record; no teams");
    } else if (const Json::Value* list = Json::find(reply, "teams")) {
        if (list->is_array())
            teams = *list;
        else
            QLOG("ERROR: dev teams reply holds \"teams\" that is not a list; no teams");
    }
    QLOG("dev teams loaded:", Json::stringify(teams));
    if (teamCallback) {
        // A copy: the callback may start another team request, which replaces teamCallback.
        auto callback = teamCallback;
        callback();
    }
}

std::optional<std::string> User::readSetting(const std::string& key)
{
    QLOG("read setting:", key);
    return std::nullopt;
}

bool User::writeSetting(const std::string& key, const std::string& /*value*/)
{
    // Only the key goes into the log; the value is left unnamed in the signature so that it cannot
    // slip in.
    QLOG("write setting:", key);
    return false;
}

} // namespace model
