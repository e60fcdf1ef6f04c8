#pragma once
// A stand-in for the service and its asset host, for tests: a loopback HTTP server on 127.0.0.1 and a free
// port, started by the constructor and stopped by the destructor, with its records in memory (fresh per
// object, seeded through the methods below).
//
// It answers every request of the client at its URL and method with the reply shape the client reads, and
// checks what the request carries: the token (users/get_id answers 0 for an unknown one; writes and the
// user's own lists answer 403 without a known one), the query fields and form variables (422 with
// {"errors": {name: [...]}} when one is missing), the content type (415) and the bytes. Sign-in issues a fresh
// token; registration refuses a taken e-mail with 422 {"errors": {"email": ["has already been taken"]}}; a
// sprite's update_data and update_png store the record and the picture and raise its version.
//
// As the asset host it serves stored sprite pictures at their read path
// (/assets/users/<key>/user_<author>/game_<game>/img_asset_<class>.png), files given to serveFile, and files of
// the fixture folder. Every request is recorded; a path can be made to answer a given status and body, to hold
// its reply until released, or to drop the connection.

#include "platform/runtime/Json.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace servicetest {

using Json = platform::runtime::Json::Value;

// One request as the stand-in received it.
struct Received {
    std::string method;
    std::string path; // without the query
    std::string query; // raw, as sent (no "?")
    std::string contentType;
    std::string body;
};

// A forced answer for one path.
struct Forced {
    int status = 200;
    std::optional<std::string> body; // none: no body at all
    std::string contentType = "application/json";
};

// A stored sprite of an entity class.
struct Sprite {
    std::string animations; // the "asset_image" text as received (or seeded)
    std::string png; // the picture's bytes
    int version = 0;
    int gameId = 0; // the game_id the picture came with
};

class ServiceStandIn {
public:
    // `fixtureFolder`: files the asset host serves by their path below it (may be empty).
    explicit ServiceStandIn(std::string fixtureFolder = {});
    ~ServiceStandIn();
    ServiceStandIn(const ServiceStandIn&) = delete;
    ServiceStandIn& operator=(const ServiceStandIn&) = delete;

    // "http://127.0.0.1:<port>": the service base (servicesURL) and the asset host (assetURL) alike.
    std::string baseURL() const;
    std::string url(const std::string& path) const { return baseURL() + path; }

    // ---- seeding ----
    struct Account {
        int id = 0;
        std::string token;
    };
    // A registered user with a fresh token.
    Account addUser(const std::string& username, const std::string& email, const std::string& password);
    // Another valid token for a user.
    std::string issueToken(int userId);
    void addTeam(int userId, Json team);
    // Stores a game record (its "id" is assigned when missing or 0; "user_id" names its author); returns the id.
    int addGame(Json record);
    // A level of a game ({"name", "bg_color", "ordinal"}); returns its id.
    int addLevel(int gameId, Json record);
    // An entity of a level; returns its id.
    int addEntity(int levelId, Json record);
    // An entity-class record of a game; returns its id.
    int addEntityClass(int gameId, Json record);
    // The stored behaviour graph of a class: the reply of behavior/for_entity_class.
    void setBehavior(int classId, Json reply, int behaviorId = 0, int version = 1);
    void addBundle(int userId, Json entry);
    void setSprite(int classId, Sprite sprite);
    void setSoundList(Json names);
    void addUpload(int userId, Json sound);
    void setPurchased(int userId, Json packs);
    void setRtcInfo(Json info);
    // A file of the asset host at `path` (takes precedence over the fixture folder).
    void serveFile(const std::string& path, std::string bytes);

    // ---- reading what happened ----
    std::vector<Received> requests() const;
    // Requests whose path equals `path` (or, ending in "*", starts with it).
    std::vector<Received> requestsFor(const std::string& path) const;
    size_t requestCount() const;
    void clearRequests();
    std::optional<Sprite> sprite(int classId) const;
    Json game(int gameId) const;
    Json entityClass(int classId) const;
    int userIdOfToken(const std::string& token) const;

    // ---- forcing answers (by path without query; "*" at the end matches a prefix) ----
    void answer(const std::string& path, Forced forced);
    // Replies to the path wait until release; heldCount tells how many wait now.
    void hold(const std::string& path);
    void release(const std::string& path);
    int heldCount(const std::string& path) const;
    // Sends the headers of a reply and closes the connection before its body.
    void drop(const std::string& path);
    void clearForced();

private:
    struct Ctx;
    struct Row;
    void handle(const httplib::Request& req, httplib::Response& res);
    void route(Ctx& ctx, httplib::Response& res);
    void serveAsset(Ctx& ctx, httplib::Response& res);
    Json composeGame(int gameId) const;
    std::string newToken();
    static void reply(httplib::Response& res, int status, const Json& body);
    static const std::vector<Row>& rows();

    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
    std::string _fixtures;

    mutable std::mutex _mutex;
    std::condition_variable _cv;
    std::vector<Received> _received;
    std::map<std::string, Forced> _forced;
    std::map<std::string, bool> _held; // path -> still holding
    std::map<std::string, int> _waiting;
    std::map<std::string, bool> _dropped;
    bool _stopping = false;

    int _nextId = 1000;
    int _tokenCounter = 0;
    struct User {
        int id = 0;
        std::string username, email, password;
        Json teams = Json::array();
        Json bundles = Json::array();
        Json uploads = Json::array();
        Json purchased = Json::object();
    };
    std::map<int, User> _users;
    std::map<std::string, int> _tokens;
    std::map<int, Json> _games;
    std::map<int, std::vector<uint8_t>> _screenshots;
    std::map<int, Json> _levels;
    std::map<int, Json> _entities;
    std::map<int, Json> _classes;
    struct Behavior {
        Json reply;
        int id = 0;
        int version = 0;
    };
    std::map<int, Behavior> _behaviors;
    std::map<int, Sprite> _sprites;
    Json _soundList = Json::array();
    Json _rtc = Json::object();
    std::map<std::string, std::string> _files;
};

} // namespace servicetest
