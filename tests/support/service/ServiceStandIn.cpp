/*
 * Runs an HTTP server on a loopback port inside the test process and answers from records kept in
 * memory. Tests seed those records, then read them or the received requests back. handle() notes a
 * request, applies any hold, drop or forced answer and splits the rest into a Ctx; route() checks
 * that against the table in rows() and runs the matching function, or falls back to serveAsset().
 * One mutex guards the records between test and server threads. It stays locked while a row's
 * function runs, so such a function must not call a method that locks it again.
 */
#include "support/service/ServiceStandIn.h"

#include "platform/runtime/Json.h"

#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace servicetest {

using JsonOps = platform::runtime::Json;

namespace {

// Undoes form encoding: a plus becomes a space, and a percent sign with two hex digits becomes one
// byte, so "a%2Fb+c" gives "a/b c". A percent sign without two hex digits behind it is copied as
// it stands, so "100%" stays "100%".
std::string decode(const std::string& text)
{
    auto hex = [](char h) -> int {
        if (h >= '0' && h <= '9') return h - '0';
        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
        if (h >= 'a' && h <= 'f') return h - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
            continue;
        }
        // Both digits must lie inside the text before they are read: in "%2F" the size is 3 and 0
        // + 2 < 3 holds. A bad first digit leaves hi at -1, which makes lo -1 too, so the one test
        // below covers every malformed case.
        int hi = c == '%' && i + 2 < text.size() ? hex(text[i + 1]) : -1;
        int lo = hi >= 0 ? hex(text[i + 2]) : -1;
        if (lo < 0) {
            out += c;
            continue;
        }
        // For "%2F" this is 2 * 16 + 15 = 47, the slash.
        out += char(hi * 16 + lo);
        // Passes the two digits; the loop's own increment passes the percent sign.
        i += 2;
    }
    return out;
}

// Splits a query or form body into name and value pairs, keeping their order and any duplicates.
// The text is cut at "&" and "=" before decoding, so an encoded "%26" or "%3D" stays part of its
// value. For example "a=1&&b" gives ("a", "1") and ("b", ""): empty parts are skipped and a name
// without "=" gets an empty value.
std::vector<std::pair<std::string, std::string>> parsePairs(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    // A trailing "&" puts start exactly at the size, which substr still accepts; the part is then
    // empty and the loop ends at the break.
    while (start <= text.size() && !text.empty()) {
        size_t end = text.find('&', start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) {
            // Only the first "=" separates, so "a=b=c" gives the name "a" and the value "b=c".
            size_t eq = part.find('=');
            if (eq == std::string::npos)
                pairs.emplace_back(decode(part), "");
            else
                pairs.emplace_back(decode(part.substr(0, eq)), decode(part.substr(eq + 1)));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return pairs;
}

// Builds the error body most refusals here share, a list of texts under the field's name:
// errors("id", "is missing") gives {"errors": {"id": ["is missing"]}}.
Json errors(const std::string& field, const std::string& text)
{
    Json e = Json::object();
    e["errors"][field] = Json::array({text});
    return e;
}

// Checks only the eight signature bytes and that something follows them; the picture itself is not
// decoded, so a test may send a signature with arbitrary bytes behind it.
bool isPng(const std::string& bytes)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    return bytes.size() > 8 && bytes.compare(0, 8, std::string(signature, 8)) == 0;
}

bool pathMatches(const std::string& pattern, const std::string& path)
{
    if (!pattern.empty() && pattern.back() == '*') return path.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
    return pattern == path;
}

} // namespace

// One request, taken apart.
struct ServiceStandIn::Ctx {
    Received received;
    std::string controller;
    std::string action;
    std::optional<std::string> idText;
    // Stays 0 when the path has no id segment; idText tells a missing id from one that converts to
    // 0.
    int id = 0;
    // The controller[field] values of the query, and the form variables of the body.
    std::map<std::string, std::string> fields;
    // Form names keep their brackets, so a lookup here uses "user[email]", whereas the query's
    // "user[email]" would be filed under "email".
    std::map<std::string, std::string> form;
    std::optional<std::string> token;
    int userId = 0; // of the token; 0 when unknown or absent

    // Looks in the query first and then in the form, so a query field hides a form variable of the
    // same name. A name found in neither gives an empty text, which a caller cannot tell from an
    // empty value that was sent.
    std::string value(const std::string& name) const
    {
        auto it = fields.find(name);
        if (it != fields.end()) return it->second;
        auto f = form.find(name);
        return f == form.end() ? std::string() : f->second;
    }
    int intValue(const std::string& name) const { return JsonOps::toInt(Json(value(name))); }
};

// Decides which checks route() makes on the body and where a row's required names are looked up.
// FORM needs the URL-encoded content type and takes the names from the form. BYTES needs a
// non-empty octet stream and takes them from the query, because its body is raw data. NONE ignores
// the body and also uses the query.
enum class BodyKind { NONE, FORM, BYTES };

// One action the service knows: the conditions a request must meet, and the function that answers
// it. The table fills these members by position, and three booleans stand side by side, so
// reordering or inserting a member here changes the meaning of the entries without a compile
// error.
struct ServiceStandIn::Row {
    std::string controller;
    std::string action;
    std::string method;
    BodyKind body = BodyKind::NONE;
    bool write = false; // needs a known token
    bool mine = false; // the user's own records: needs a known token
    bool needsId = false; // the record id segment must be present
    std::vector<std::string> required; // query fields (GET, bytes) or form variables (form)
    std::function<void(ServiceStandIn&, Ctx&, httplib::Response&)> fn;
};

// Starts the server and returns once it accepts connections, so a test can use baseURL() straight
// away. An empty fixture folder switches off the last fallback of serveAsset().
ServiceStandIn::ServiceStandIn(std::string fixtureFolder)
    : _server(std::make_unique<httplib::Server>()), _fixtures(std::move(fixtureFolder))
{
    // GET and POST both lead to this one function for every path; telling paths apart is left to
    // handle() and route(), which is how unknown paths still get recorded.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    _server->Get(".*", handler);
    _server->Post(".*", handler);
    // One request per connection: the client keeps idle connections, which would hold stop() up.
    _server->set_keep_alive_max_count(1);
    // The system picks a free port, so test programs running side by side do not compete for one.
    // Binding comes before the thread starts, so the port is already known and fixed when the
    // first request is served.
    _port = _server->bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until the server stops, hence the thread of its own. The loop below
    // waits for the running state, so the destructor's stop() finds a server that is listening.
    _thread = std::thread([this] { _server->listen_after_bind(); });
    while (!_server->is_running()) std::this_thread::yield();
}

// Wakes the held requests, stops the server and joins its thread, in that order. A request still
// waiting in handle() would keep its worker busy, and the join would not return.
ServiceStandIn::~ServiceStandIn()
{
    {
        // The lock covers only this block. The woken handlers need the mutex to leave their wait
        // and finish their reply, so it must be free again before stop() and join().
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        _held.clear();
        _cv.notify_all();
    }
    _server->stop();
    _thread.join();
}

std::string ServiceStandIn::baseURL() const
{
    // There is no slash at the end, so callers append paths that begin with one. No lock is taken,
    // which lets row functions call this while the mutex is held.
    return "http://127.0.0.1:" + std::to_string(_port);
}

// ---- seeding ----

std::string ServiceStandIn::newToken()
{
    return "tok" + std::to_string(++_tokenCounter) + "x" + std::to_string(_port);
}

// Adds a user who can sign in with this email and password, and hands out a first token so that a
// test can skip signing in. The email is not compared with those of existing users; only the
// sign-up request does that.
ServiceStandIn::Account ServiceStandIn::addUser(const std::string& username, const std::string& email,
                                                const std::string& password)
{
    std::lock_guard<std::mutex> lock(_mutex);
    User user;
    // Users, games, levels, entities, classes and behaviors draw their new ids from this one
    // counter, so the ids it hands out differ across kinds as well. A mixed-up id in a client
    // therefore tends to find nothing instead of the wrong record.
    user.id = ++_nextId;
    user.username = username;
    user.email = email;
    user.password = password;
    _users[user.id] = user;
    std::string token = newToken();
    _tokens[token] = user.id;
    return {user.id, token};
}

// Adds a further token for a user while the earlier ones keep working. The id is not looked up, so
// the token may belong to a user without a record; an id of 0 makes a token that route() treats as
// unknown.
std::string ServiceStandIn::issueToken(int userId)
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::string token = newToken();
    _tokens[token] = userId;
    return token;
}

// The lookup with brackets creates the user's record when there is none, so teams can be seeded
// for an id that never went through addUser(). The id is set again for that case.
void ServiceStandIn::addTeam(int userId, Json team)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _users[userId].id = userId;
    _users[userId].teams.push_back(std::move(team));
}

// Stores a game and returns its id. A positive id in the record is kept and replaces a game
// already stored under it; otherwise the shared counter supplies one. A kept id does not move the
// counter on, so a test that mixes both must choose ids the counter will not reach.
int ServiceStandIn::addGame(Json record)
{
    std::lock_guard<std::mutex> lock(_mutex);
    int id = JsonOps::readInt(record, "id");
    if (id <= 0) id = ++_nextId;
    record["id"] = id;
    // A seeded version is kept, so a test can start from any number; the update request adds one
    // to it.
    if (!record.contains("version")) record["version"] = 1;
    _games[id] = std::move(record);
    return id;
}

// Stores a level under the given game. The argument overwrites any game_id in the record, because
// that field is what ties the level to its game in composeGame() and in the reload request. The
// game itself need not exist yet.
int ServiceStandIn::addLevel(int gameId, Json record)
{
    std::lock_guard<std::mutex> lock(_mutex);
    int id = JsonOps::readInt(record, "id");
    if (id <= 0) id = ++_nextId;
    record["id"] = id;
    record["game_id"] = gameId;
    _levels[id] = std::move(record);
    return id;
}

// Stores an entity under the given level, overwriting any level_id in the record. The for_level
// request selects by that field, and it also wants the level itself to be stored.
int ServiceStandIn::addEntity(int levelId, Json record)
{
    std::lock_guard<std::mutex> lock(_mutex);
    int id = JsonOps::readInt(record, "id");
    if (id <= 0) id = ++_nextId;
    record["id"] = id;
    record["level_id"] = levelId;
    _entities[id] = std::move(record);
    return id;
}

// Stores an entity class with the id rules of addGame(). Its game_id matters twice: composeGame()
// collects classes by it, and serveAsset() follows it to the game's author when it works out the
// path of a sprite picture.
int ServiceStandIn::addEntityClass(int gameId, Json record)
{
    std::lock_guard<std::mutex> lock(_mutex);
    int id = JsonOps::readInt(record, "id");
    if (id <= 0) id = ++_nextId;
    record["id"] = id;
    record["game_id"] = gameId;
    if (!record.contains("version")) record["version"] = 1;
    _classes[id] = std::move(record);
    return id;
}

// Gives a class its one behavior, replacing an earlier one. The record is sent back unchanged by
// the for_entity_class request, while the id and version are kept beside it for the version
// request. A behavior id of 0 or less asks for a new one from the counter.
void ServiceStandIn::setBehavior(int classId, Json replyRecord, int behaviorId, int version)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (behaviorId <= 0) behaviorId = ++_nextId;
    _behaviors[classId] = Behavior{std::move(replyRecord), behaviorId, version};
}

// Appends a library entry for the user without looking for one with the same node_group_id;
// replacing an entry is left to the update request.
void ServiceStandIn::addBundle(int userId, Json entry)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _users[userId].id = userId;
    _users[userId].bundles.push_back(std::move(entry));
}

// Replaces the whole sprite of a class, version included. For the picture to be served at its read
// path, the class must be stored as well.
void ServiceStandIn::setSprite(int classId, Sprite sprite)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _sprites[classId] = std::move(sprite);
}

void ServiceStandIn::setSoundList(Json names)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _soundList = std::move(names);
}

// Adds only the entry in the user's list. The bytes of the sound have to be seeded with
// serveFile() if a test also downloads it.
void ServiceStandIn::addUpload(int userId, Json sound)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _users[userId].id = userId;
    _users[userId].uploads.push_back(std::move(sound));
}

// Replaces the user's whole list, unlike addTeam() and addUpload(), which append.
void ServiceStandIn::setPurchased(int userId, Json packs)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _users[userId].id = userId;
    _users[userId].purchased = std::move(packs);
}

void ServiceStandIn::setRtcInfo(Json info)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _rtc = std::move(info);
}

// Serves these bytes for a GET of exactly this path, which starts with a slash and has no query.
// They win over sprite pictures and fixtures. A path whose first segment is a controller in the
// table goes to that controller instead and does not reach these files.
void ServiceStandIn::serveFile(const std::string& path, std::string bytes)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _files[path] = std::move(bytes);
}

// ---- reading ----

std::vector<Received> ServiceStandIn::requests() const
{
    // The list is copied under the lock, so the caller can walk it while the server goes on adding
    // requests.
    std::lock_guard<std::mutex> lock(_mutex);
    return _received;
}

std::vector<Received> ServiceStandIn::requestsFor(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<Received> found;
    for (const auto& r : _received)
        if (pathMatches(path, r.path)) found.push_back(r);
    return found;
}

// Counts held, dropped and forced requests too, since handle() records a request before it looks
// at any of those.
size_t ServiceStandIn::requestCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _received.size();
}

// Forgets the requests only; seeded records, tokens and forced answers stay.
void ServiceStandIn::clearRequests()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _received.clear();
}

// Returns a copy, or nothing when the class has no sprite. The picture in it may be empty, as
// saving animation data alone also creates a sprite.
std::optional<Sprite> ServiceStandIn::sprite(int classId) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _sprites.find(classId);
    if (it == _sprites.end()) return std::nullopt;
    return it->second;
}

// Gives the stored record alone, without the classes and levels that the fetch reply adds. An
// unknown id gives a null value.
Json ServiceStandIn::game(int gameId) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _games.find(gameId);
    return it == _games.end() ? Json() : it->second;
}

Json ServiceStandIn::entityClass(int classId) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _classes.find(classId);
    return it == _classes.end() ? Json() : it->second;
}

// Returns 0 for an unknown token, the same number handle() uses for a request without a valid
// sign-in.
int ServiceStandIn::userIdOfToken(const std::string& token) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _tokens.find(token);
    return it == _tokens.end() ? 0 : it->second;
}

// ---- forcing ----

void ServiceStandIn::answer(const std::string& path, Forced forced)
{
    // The answer stays in force for every matching request until clearForced(), and a second call
    // with the same pattern replaces it. Tokens, methods and fields are not checked for such a
    // request, and the stored records do not change.
    std::lock_guard<std::mutex> lock(_mutex);
    _forced[path] = std::move(forced);
}

// Makes matching requests wait in handle() until release() or clearForced(). The request is
// already recorded by then, so a test can see it arrive, change records or set a forced answer,
// and then let it go on.
void ServiceStandIn::hold(const std::string& path)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _held[path] = true;
}

void ServiceStandIn::release(const std::string& path)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _held.erase(path);
    _cv.notify_all();
}

// Tells how many requests wait at this moment under the pattern, again named exactly as in hold().
// A test can poll it to know that a request has reached the server before acting on it.
int ServiceStandIn::heldCount(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _waiting.find(path);
    return it == _waiting.end() ? 0 : it->second;
}

// Ends matching requests in the middle of the reply until clearForced(). A drop goes before a
// forced answer for the same path.
void ServiceStandIn::drop(const std::string& path)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _dropped[path] = true;
}

// Returns to normal serving. Held requests are woken and continue with the checks that follow the
// hold, where the drops and forced answers are already gone, so they get their ordinary reply.
void ServiceStandIn::clearForced()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _forced.clear();
    _dropped.clear();
    _held.clear();
    _cv.notify_all();
}

// ---- serving ----

void ServiceStandIn::reply(httplib::Response& res, int status, const Json& body)
{
    res.status = status;
    res.set_content(JsonOps::stringify(body), "application/json");
}

// Takes one request from its raw form to a reply. The order is fixed: record, hold, drop, forced
// answer, and only then parsing and routing. The server may run it on several threads at once, so
// all of it after the first copies happens under the mutex.
void ServiceStandIn::handle(const httplib::Request& req, httplib::Response& res)
{
    Ctx ctx;
    ctx.received.method = req.method;
    ctx.received.path = req.path;
    // The query is cut from the raw target and recorded undecoded, so tests can check the client's
    // escaping; parsePairs() decodes it later.
    auto q = req.target.find('?');
    ctx.received.query = q == std::string::npos ? "" : req.target.substr(q + 1);
    ctx.received.contentType = req.get_header_value("Content-Type");
    ctx.received.body = req.body;

    std::unique_lock<std::mutex> lock(_mutex);
    // Recording comes before the hold, so a request that is still waiting already shows in
    // requests() and requestCount().
    _received.push_back(ctx.received);

    for (const auto& [pattern, on] : _held) {
        if (!on || !pathMatches(pattern, req.path)) continue;
        // The pattern is a reference into _held, and release() erases that entry while this thread
        // waits. The copy stays valid for the wait and for the count afterwards.
        std::string key = pattern;
        ++_waiting[key];
        // Waiting gives the mutex up, so tests can call release() and other requests can be served
        // meanwhile. The stopping flag lets the destructor end the wait.
        _cv.wait(lock, [&] { return _stopping || !_held.count(key); });
        --_waiting[key];
        // The loop must not go on after the wait, as its position in _held may have been erased. A
        // request is thus held by one pattern at most, even if others match.
        break;
    }
    for (const auto& [pattern, on] : _dropped) {
        if (!on || !pathMatches(pattern, req.path)) continue;
        // A length is promised and nothing is written: the client sees the connection end mid-reply.
        res.set_content_provider(
            64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; }, nullptr);
        return;
    }
    for (const auto& [pattern, forced] : _forced) {
        if (!pathMatches(pattern, req.path)) continue;
        res.status = forced.status;
        // Without a body only the status is sent, which lets a test imitate an empty reply.
        if (forced.body) res.set_content(*forced.body, forced.contentType);
        return;
    }

    for (const auto& [name, value] : parsePairs(ctx.received.query)) {
        if (name == "auth_token") {
            // The token is kept out of the fields, so it cannot count as a required field or end
            // up in a saved record.
            ctx.token = value;
            continue;
        }
        // Reduces "controller[field]" to the field: in "entity[name]" the bracket is at 6 and the
        // size is 12, so 12 - 6 - 2 = 4 characters from position 7 give "name". A name without
        // brackets is kept whole. When a field is sent twice, the last value wins.
        auto open = name.find('[');
        if (open != std::string::npos && name.back() == ']')
            ctx.fields[name.substr(open + 1, name.size() - open - 2)] = value;
        else
            ctx.fields[name] = value;
    }
    if (ctx.token) {
        // An unknown token leaves the user id at 0 without an error here. Actions open to
        // everybody still answer, and route() refuses the others.
        auto it = _tokens.find(*ctx.token);
        if (it != _tokens.end()) ctx.userId = it->second;
    }
    // Compares only the start, so a charset behind the content type is accepted.
    if (ctx.received.contentType.rfind("application/x-www-form-urlencoded", 0) == 0) {
        for (const auto& [name, value] : parsePairs(ctx.received.body)) ctx.form[name] = value;
    }

    // "/controller[/action][/id]"
    std::vector<std::string> segments;
    std::string path = req.path;
    // Starts behind the leading slash, so "/game/fetch/12" gives "game", "fetch" and "12". For "/"
    // alone the result is one empty segment, which is no known controller and ends in
    // serveAsset().
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        segments.push_back(decode(path.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!segments.empty()) ctx.controller = segments[0];
    if (segments.size() > 1) ctx.action = segments[1];
    // An empty third segment, as in "/game/fetch/", counts as no id. Segments after the third are
    // ignored.
    if (segments.size() > 2 && !segments[2].empty()) {
        ctx.idText = segments[2];
        ctx.id = JsonOps::toInt(Json(*ctx.idText));
    }
    route(ctx, res);
}

// Finds the row for a request and checks it in a fixed order: action, method, token, id, body,
// required names. The first failure decides the status, so a request with several faults reports
// only one; for example a save without token and without id gets 403, not 404. The caller holds
// the mutex.
void ServiceStandIn::route(Ctx& ctx, httplib::Response& res)
{
    const Row* row = nullptr;
    // Separates a wrong action of a known controller, which is an error, from a path of no
    // controller, which may be an asset.
    bool controllerKnown = false;
    for (const auto& r : rows()) {
        if (r.controller != ctx.controller) continue;
        controllerKnown = true;
        // The first row with this action is taken whatever its method, so two rows that differ
        // only in the method would not work; the second could not be reached.
        if (r.action == ctx.action) {
            row = &r;
            break;
        }
    }
    if (!controllerKnown) {
        serveAsset(ctx, res);
        return;
    }
    if (!row) {
        reply(res, 404, errors("action", "unknown action " + ctx.action));
        return;
    }
    if (row->method != ctx.received.method) {
        reply(res, 405, errors("method", ctx.received.method + " is not allowed here"));
        return;
    }
    // Both flags lead to the same check. Any known token passes: whether the user owns the record
    // in question is not looked at here.
    if ((row->write || row->mine) && ctx.userId == 0) {
        reply(res, 403, errors("auth_token", "is not valid"));
        return;
    }
    // Tests that the text is there, not that it is a number, because some ids, like those of the
    // bundle library, are compared as text.
    if (row->needsId && !ctx.idText) {
        reply(res, 404, errors("id", "is missing"));
        return;
    }
    if (row->body == BodyKind::FORM && ctx.received.contentType.rfind("application/x-www-form-urlencoded", 0) != 0) {
        reply(res, 415, errors("content_type", "must be application/x-www-form-urlencoded"));
        return;
    }
    if (row->body == BodyKind::BYTES) {
        // The comparison is exact here, so parameters behind the type are refused, unlike with the
        // form type above.
        if (ctx.received.contentType != "application/octet-stream") {
            reply(res, 415, errors("content_type", "must be application/octet-stream"));
            return;
        }
        if (ctx.received.body.empty()) {
            reply(res, 422, errors("body", "is empty"));
            return;
        }
    }
    for (const auto& name : row->required) {
        // A name sent with an empty value counts as present; only one left out altogether gives
        // 422. The reply names the first missing one in the row's order.
        bool present = row->body == BodyKind::FORM ? ctx.form.count(name) > 0 : ctx.fields.count(name) > 0;
        if (!present) {
            reply(res, 422, errors(name, "is missing"));
            return;
        }
    }
    row->fn(*this, ctx, res);
}

// Answers paths that belong to no controller. It tries three sources in turn: bytes from
// serveFile() or an upload, a stored sprite picture, then a file of the fixture folder. The first
// hit wins, and 404 without a body is the end of the line.
void ServiceStandIn::serveAsset(Ctx& ctx, httplib::Response& res)
{
    const std::string& path = ctx.received.path;
    if (ctx.received.method != "GET" || path.find("..") != std::string::npos) {
        res.status = 404;
        return;
    }
    auto file = _files.find(path);
    if (file != _files.end()) {
        res.set_content(file->second, "application/octet-stream");
        return;
    }
    // Stored sprite pictures at their read path.
    const std::string marker = "img_asset_";
    // Uses the last occurrence, since the marker belongs to the file name at the end of the path.
    auto at = path.rfind(marker);
    if (at != std::string::npos && path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
        // The text after the marker still carries ".png"; the number taken from it only serves to
        // find the class. The comparison with the expected path further down is what decides.
        int classId = JsonOps::toInt(Json(path.substr(at + marker.size())));
        auto sprite = _sprites.find(classId);
        auto cls = _classes.find(classId);
        if (sprite != _sprites.end() && cls != _classes.end()) {
            int gameId = JsonOps::readInt(cls->second, "game_id");
            auto game = _games.find(gameId);
            // A class whose game is not stored gets author 0, and the path is then built with that
            // number.
            int author = game == _games.end() ? 0 : JsonOps::readInt(game->second, "user_id");
            std::string digits = std::to_string(author);
            // Picks the two-character folder of the author: one digit gets a "1" in front, longer
            // ids give their first two digits. Author 7 goes to "17", author 42 to "42" and author
            // 1234 to "12".
            std::string key = digits.size() < 2 ? "1" + digits : digits.substr(0, 2);
            std::string expected = "/assets/users/" + key + "/user_" + digits + "/game_" + std::to_string(gameId) +
                                   "/img_asset_" + std::to_string(classId) + ".png";
            // The whole path has to match, so a client that builds a wrong author, game or folder
            // is found out by a 404. The picture may still be empty when only animation data has
            // been saved.
            if (expected == path && !sprite->second.png.empty()) {
                res.set_content(sprite->second.png, "image/png");
                return;
            }
        }
    }
    if (!_fixtures.empty()) {
        // The request path begins with a slash, so the folder and the path join without another
        // separator.
        std::ifstream in(_fixtures + path, std::ios::binary);
        if (in) {
            std::stringstream bytes;
            bytes << in.rdbuf();
            res.set_content(bytes.str(), "application/octet-stream");
            return;
        }
    }
    res.status = 404;
}

// Builds the full game for the fetch reply from a copy, so the stored game does not gain the two
// lists. The classes and levels go in bare, unlike the level list of the reload action, which
// wraps its entries. Entities are left out; clients get them per level. The game must exist, as
// at() throws otherwise.
Json ServiceStandIn::composeGame(int gameId) const
{
    Json game = _games.at(gameId);
    Json classes = Json::array();
    for (const auto& [id, record] : _classes)
        if (JsonOps::readInt(record, "game_id") == gameId) classes.push_back(record);
    Json levels = Json::array();
    for (const auto& [id, record] : _levels)
        if (JsonOps::readInt(record, "game_id") == gameId) levels.push_back(record);
    game["entity_classes"] = classes;
    game["levels"] = levels;
    return game;
}

namespace {

using Stand = ServiceStandIn;

// The fields of a save request, copied into a record in their order (numbers where the text is one).
Json fieldsRecord(const std::map<std::string, std::string>& fields, const std::vector<std::string>& names)
{
    // Only listed names are copied, so other query fields cannot enter a record. The type comes
    // from the text alone: "12" becomes a number, "true" a boolean, and "Level A", "null" or "[1]"
    // stay text. This also applies to names, so a level called "42" is stored as the number 42.
    Json record = Json::object();
    for (const auto& name : names) {
        auto it = fields.find(name);
        if (it == fields.end()) continue;
        auto parsed = JsonOps::tryParse(it->second);
        record[name] = parsed && (parsed->is_number() || parsed->is_boolean()) ? *parsed : Json(it->second);
    }
    return record;
}

// These lists serve twice, as the required names of a save row and as the names fieldsRecord()
// copies. Adding a name therefore makes the service store it and also refuse, with 422, clients
// that leave it out.
const std::vector<std::string> GAME_UPDATE = {"gravityX", "gravityY",    "pause_objects", "width", "orientation",
                                              "height",   "dev_team_id", "private_game",  "drag",  "name",
                                              "gridSize", "max_players", "device"};
// The ordinal is stored like any other field here; the swap_ords action exchanges it between two
// levels.
const std::vector<std::string> LEVEL_SAVE = {"game_id", "bg_color", "name", "ordinal"};
// The level_id in this list is what places a newly saved entity in its level, and an update with
// another value moves it.
const std::vector<std::string> ENTITY_SAVE = {"entity_class_id", "game_id", "grid_pos_x", "grid_pos_y",
                                              "level_id",        "name",    "scale_x",    "scale_y"};
// The version is absent on purpose of the save: the service counts it itself, so a value sent by
// the client is not stored.
const std::vector<std::string> CLASS_SAVE = {"game_id",
                                             "aabb_h",
                                             "aabb_w",
                                             "aabb_x",
                                             "aabb_y",
                                             "forward",
                                             "parent",
                                             "persistence",
                                             "bg",
                                             "ui",
                                             "cols",
                                             "name",
                                             "replication_policy",
                                             "rows",
                                             "collisionFilter",
                                             "layer",
                                             "moves",
                                             "friction",
                                             "restitution",
                                             "density",
                                             "collides",
                                             "solid",
                                             "gravity",
                                             "physics_rot",
                                             "collider"};

} // namespace

// Holds the whole service as one table that route() searches from the top. An entry names the
// controller, the action, the method and the body kind, then the flags for write, own records and
// id, then the required names and the function.
const std::vector<ServiceStandIn::Row>& ServiceStandIn::rows()
{
    using B = BodyKind;
    using Res = httplib::Response;
    static const std::
        vector<Row>
            table =
                {
                    // users and teams
                    {"users",
                     "get_id",
                     "GET",
                     B::NONE,
                     false,
                     false,
                     false,
                     {},
                     [](Stand&, Ctx& c, Res& res) { reply(res, 200, Json(c.userId)); }},
                    {"users",
                     "sign_in.json",
                     "POST",
                     B::FORM,
                     false,
                     false,
                     false,
                     {"user[email]", "user[password]"},
                     [](Stand& s, Ctx& c, Res& res) {
                         // Both email and password must match exactly. Each sign-in adds a new
                         // token and leaves the older ones valid, so a second client does not sign
                         // the first one out.
                         for (const auto& [id, user] : s._users) {
                             if (user.email == c.form["user[email]"] && user.password == c.form["user[password]"]) {
                                 std::string token = s.newToken();
                                 s._tokens[token] = id;
                                 Json body;
                                 body["user"]["id"] = id;
                                 body["user"]["authentication_token"] = token;
                                 reply(res, 200, body);
                                 return;
                             }
                         }
                         // This body has a single "error" text instead of the list of errors()
                         // that other refusals send, so a client has to cope with both forms.
                         reply(res, 401, Json{{"error", "Invalid email or password."}});
                     }},
                    {"users.json",
                     "",
                     "POST",
                     B::FORM,
                     false,
                     false,
                     false,
                     {"user[username]", "user[email]", "user[password]", "user[password_confirm]"},
                     [](Stand& s, Ctx& c, Res& res) {
                         // Users without an email, such as those created only by seeding teams or
                         // bundles, are passed over and cannot make an address count as taken. The
                         // taken address is reported before a wrong confirmation.
                         for (const auto& [id, user] : s._users) {
                             if (!user.email.empty() && user.email == c.form["user[email]"]) {
                                 reply(res, 422, errors("email", "has already been taken"));
                                 return;
                             }
                         }
                         if (c.form["user[password]"] != c.form["user[password_confirm]"]) {
                             reply(res, 422, errors("password_confirm", "doesn't match password"));
                             return;
                         }
                         // From here on the reply has the same form as a sign-in, so the client is
                         // signed in at once with the new token.
                         User user;
                         user.id = ++s._nextId;
                         user.username = c.form["user[username]"];
                         user.email = c.form["user[email]"];
                         user.password = c.form["user[password]"];
                         s._users[user.id] = user;
                         std::string token = s.newToken();
                         s._tokens[token] = user.id;
                         Json body;
                         body["user"]["id"] = user.id;
                         body["user"]["authentication_token"] = token;
                         reply(res, 200, body);
                     }},
                    {"dev_teams",
                     "mine",
                     "GET",
                     B::NONE,
                     false,
                     true,
                     false,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         reply(res, 200, Json{{"teams", s._users[c.userId].teams}});
                     }},
                    // games
                    {"game",
                     "new",
                     "GET",
                     B::NONE,
                     true,
                     false,
                     false,
                     {"quarvel_version", "client_version", "client_platform"},
                     [](Stand& s, Ctx& c, Res& res) {
                         // The reply is the bare id, not an object. The user of the token becomes
                         // the author, on whom both the "mine" list and the path of sprite
                         // pictures depend.
                         int id = ++s._nextId;
                         Json game = Json::object();
                         game["id"] = id;
                         game["name"] = "New Game";
                         game["user_id"] = c.userId;
                         game["version"] = 1;
                         game["quarvel_version"] = c.intValue("quarvel_version");
                         game["client_version"] = c.intValue("client_version");
                         game["client_platform"] = c.value("client_platform");
                         s._games[id] = game;
                         reply(res, 200, Json(id));
                     }},
                    {"game",
                     "fetch",
                     "GET",
                     B::NONE,
                     false,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         // The presence check has to come first, because composeGame() throws for
                         // an unknown id.
                         if (!s._games.count(c.id)) return reply(res, 404, errors("game", "not found"));
                         reply(res, 200, Json{{"game", s.composeGame(c.id)}});
                     }},
                    {"game",
                     "version",
                     "GET",
                     B::NONE,
                     false,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         // Lookup with brackets would add an empty game for an unknown id, so the
                         // count is asked first. The reply is a bare number.
                         if (!s._games.count(c.id)) return reply(res, 404, errors("game", "not found"));
                         reply(res, 200, Json(JsonOps::readInt(s._games[c.id], "version")));
                     }},
                    {"game",
                     "properties",
                     "GET",
                     B::NONE,
                     false,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         if (!s._games.count(c.id)) return reply(res, 404, errors("game", "not found"));
                         // Sends the stored record only; fetch adds the classes and levels to the
                         // same wrapper.
                         reply(res, 200, Json{{"game", s._games[c.id]}});
                     }},
                    {"game", "update", "GET", B::NONE, true, false, true, GAME_UPDATE,
                     [](Stand& s, Ctx& c, Res& res) {
                         if (!s._games.count(c.id)) return reply(res, 404, errors("game", "not found"));
                         Json& game = s._games[c.id];
                         Json changes = fieldsRecord(c.fields, GAME_UPDATE);
                         // Merges the fields into the record, so values outside the list, such as
                         // the author, survive the save.
                         for (const auto& [k, v] : changes.items()) game[k] = v;
                         // Every accepted update adds one, even if no field changed: version 1
                         // becomes 2. The new number goes back to the client.
                         game["version"] = JsonOps::readInt(game, "version") + 1;
                         reply(res, 200, Json{{"version", game["version"]}});
                     }},
                    {"game",
                     "update_screenshot",
                     "POST",
                     B::BYTES,
                     true,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         s._screenshots[c.id] = std::vector<uint8_t>(c.received.body.begin(), c.received.body.end());
                         // The picture is kept for any id, but the flag is set only on a stored
                         // game; setting it blindly would create a game record with nothing else
                         // in it.
                         if (s._games.count(c.id)) s._games[c.id]["has_screenshot"] = true;
                         reply(res, 200, Json::object());
                     }},
                    {"game",
                     "play_games",
                     "GET",
                     B::NONE,
                     false,
                     false,
                     false,
                     {"page"},
                     [](Stand& s, Ctx& c, Res& res) {
                         bool mine = c.value("mine") == "true";
                         // The check is made here and not by the row's flag, because the same
                         // action also lists everybody's games to clients without a token.
                         if (mine && c.userId == 0) return reply(res, 403, errors("auth_token", "is not valid"));
                         Json list = Json::array();
                         int index = 0;
                         // Despite its name the value is used as an offset into the list, not as a
                         // page number: 0 gives entries 0 to 8 and 9 gives entries 9 to 17.
                         int first = c.intValue("page");
                         for (const auto& [id, game] : s._games) {
                             int author = JsonOps::readInt(game, "user_id");
                             if (mine && author != c.userId) continue;
                             // The index moves on for each game that passed the filter above, so
                             // with "mine" the offset counts the user's own games only. A reply
                             // holds at most nine entries.
                             if (index++ < first || list.size() >= 9) continue;
                             Json entry;
                             entry["id"] = id;
                             entry["name"] = JsonOps::readString(game, "name");
                             // An author without a record gets an empty name; asking for the count
                             // first avoids creating that user.
                             entry["username"] = s._users.count(author) ? s._users[author].username : std::string();
                             entry["user_id"] = author;
                             entry["has_screenshot"] = JsonOps::readBool(game, "has_screenshot");
                             list.push_back(Json{{"game", entry}});
                         }
                         reply(res, 200, list);
                     }},
                    {"game",
                     "delete",
                     "GET",
                     B::NONE,
                     true,
                     false,
                     false,
                     {"id"},
                     [](Stand& s, Ctx& c, Res& res) {
                         // The id comes from the query here, not from the path. An unknown id also
                         // gets 200, and the levels and classes of the game stay stored.
                         s._games.erase(c.intValue("id"));
                         reply(res, 200, Json::object());
                     }},
                    // levels
                    {"level", "new", "GET", B::NONE, true, false, false, LEVEL_SAVE,
                     [](Stand& s, Ctx& c, Res& res) {
                         int id = ++s._nextId;
                         // The game_id among the fields ties the level to its game. Unlike a new
                         // game, a new level is answered with an object around the id.
                         Json level = fieldsRecord(c.fields, LEVEL_SAVE);
                         level["id"] = id;
                         s._levels[id] = level;
                         reply(res, 200, Json{{"id", id}});
                     }},
                    {"level", "update", "GET", B::NONE, true, false, true, LEVEL_SAVE,
                     [](Stand& s, Ctx& c, Res& res) {
                         if (!s._levels.count(c.id)) return reply(res, 404, errors("level", "not found"));
                         Json changes = fieldsRecord(c.fields, LEVEL_SAVE);
                         // Writes the fields over the old ones one by one. The record is chosen by
                         // the id in the path, and the check above makes sure it exists.
                         for (const auto& [k, v] : changes.items()) s._levels[c.id][k] = v;
                         reply(res, 200, Json{{"id", c.id}});
                     }},
                    {"level",
                     "delete",
                     "GET",
                     B::NONE,
                     true,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         // Erasing an unknown id does nothing and is answered with 200 too.
                         // Entities of the level stay stored, but for_level then reports the level
                         // as not found.
                         s._levels.erase(c.id);
                         reply(res, 200, Json::object());
                     }},
                    {"level",
                     "reload",
                     "GET",
                     B::NONE,
                     false,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         Json list = Json::array();
                         for (const auto& [id, level] : s._levels) {
                             // The id in the path is the game's here, not a level's. A game
                             // without levels, or an unknown one, gives an empty list.
                             if (JsonOps::readInt(level, "game_id") != c.id) continue;
                             Json entry;
                             entry["id"] = id;
                             entry["name"] = JsonOps::readString(level, "name");
                             // The colour is passed on as stored, number or text, and a level
                             // without one gets 0. The list is not sorted by ordinal; that is left
                             // to the reader.
                             entry["bg_color"] = level.contains("bg_color") ? level["bg_color"] : Json(0);
                             entry["ordinal"] = JsonOps::readInt(level, "ordinal");
                             list.push_back(Json{{"level", entry}});
                         }
                         reply(res, 200, list);
                     }},
                    {"level",
                     "swap_ords",
                     "GET",
                     B::NONE,
                     true,
                     false,
                     false,
                     {"id1", "id2"},
                     [](Stand& s, Ctx& c, Res& res) {
                         int a = c.intValue("id1"), b = c.intValue("id2");
                         // Both levels must exist before either is touched, as the lookup with
                         // brackets below would otherwise create one.
                         if (!s._levels.count(a) || !s._levels.count(b))
                             return reply(res, 404, errors("level", "not found"));
                         std::swap(s._levels[a]["ordinal"], s._levels[b]["ordinal"]);
                         reply(res, 200, Json::object());
                     }},
                    // entities
                    {"entity",
                     "for_level",
                     "GET",
                     B::NONE,
                     false,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         // An unknown level is answered with status 200 and an object holding a
                         // plain list of errors, while success is an array. A client has to look
                         // at the form of the body to tell them apart.
                         if (!s._levels.count(c.id))
                             return reply(res, 200, Json{{"errors", Json::array({"level not found"})}});
                         Json list = Json::array();
                         for (const auto& [id, entity] : s._entities)
                             if (JsonOps::readInt(entity, "level_id") == c.id) list.push_back(Json{{"entity", entity}});
                         reply(res, 200, list);
                     }},
                    {"entity", "new", "GET", B::NONE, true, false, false, ENTITY_SAVE,
                     [](Stand& s, Ctx& c, Res& res) {
                         int id = ++s._nextId;
                         // The level is named by the level_id field and is not checked, so an
                         // entity can be saved before its level is seeded.
                         Json entity = fieldsRecord(c.fields, ENTITY_SAVE);
                         entity["id"] = id;
                         s._entities[id] = entity;
                         reply(res, 200, Json{{"id", id}});
                     }},
                    {"entity", "update", "GET", B::NONE, true, false, true, ENTITY_SAVE,
                     [](Stand& s, Ctx& c, Res& res) {
                         if (!s._entities.count(c.id)) return reply(res, 404, errors("entity", "not found"));
                         Json changes = fieldsRecord(c.fields, ENTITY_SAVE);
                         // Fields merge into the existing entity; a changed level_id moves it to
                         // another level's list.
                         for (const auto& [k, v] : changes.items()) s._entities[c.id][k] = v;
                         reply(res, 200, Json{{"id", c.id}});
                     }},
                    {"entity",
                     "destroy",
                     "GET",
                     B::NONE,
                     true,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         // Like the other deletions, this succeeds for an id that is not stored.
                         s._entities.erase(c.id);
                         reply(res, 200, Json::object());
                     }},
                    {"entity",
                     "clone",
                     "POST",
                     B::FORM,
                     true,
                     false,
                     false,
                     {"game_id", "level_id", "entity_class_id", "name_count", "positions"},
                     [](Stand& s, Ctx& c, Res& res) {
                         Json ids = Json::array();
                         std::stringstream positions(c.form["positions"]);
                         std::string cell;
                         // The count is where the numbering of the names starts; it is raised
                         // before use. With name_count 2 and positions "1/2,3.5/4" the result is
                         // "clone 3" at 1, 2 and "clone 4" at 3.5, 4.
                         int count = JsonOps::toInt(Json(c.form["name_count"]));
                         // The cells are separated by commas and hold x and y around a slash. An
                         // empty text has no cells and gives an empty list of ids.
                         while (std::getline(positions, cell, ',')) {
                             auto slash = cell.find('/');
                             // A cell without a slash ends the request with 422; copies made from
                             // the cells before it are stored by then.
                             if (slash == std::string::npos)
                                 return reply(res, 422, errors("positions", "is malformed"));
                             int id = ++s._nextId;
                             Json entity;
                             entity["id"] = id;
                             entity["entity_class_id"] = JsonOps::toInt(Json(c.form["entity_class_id"]));
                             entity["game_id"] = JsonOps::toInt(Json(c.form["game_id"]));
                             entity["level_id"] = JsonOps::toInt(Json(c.form["level_id"]));
                             entity["grid_pos_x"] = JsonOps::toDouble(Json(cell.substr(0, slash)));
                             entity["grid_pos_y"] = JsonOps::toDouble(Json(cell.substr(slash + 1)));
                             entity["name"] = "clone " + std::to_string(++count);
                             s._entities[id] = entity;
                             // The ids follow the order of the positions, which lets the client
                             // match each copy to its place.
                             ids.push_back(id);
                         }
                         reply(res, 200, Json{{"ids", ids}});
                     }},
                    // entity classes
                    {"entity_class", "new", "GET", B::NONE, true, false, false, CLASS_SAVE,
                     [](Stand& s, Ctx& c, Res& res) {
                         int id = ++s._nextId;
                         Json record = fieldsRecord(c.fields, CLASS_SAVE);
                         record["id"] = id;
                         // A new class starts at version 1, and the reply carries it so that the
                         // client need not ask again.
                         record["version"] = 1;
                         s._classes[id] = record;
                         reply(res, 200, Json{{"id", id}, {"version", 1}});
                     }},
                    {"entity_class", "update", "GET", B::NONE, true, false, true, CLASS_SAVE,
                     [](Stand& s, Ctx& c, Res& res) {
                         if (!s._classes.count(c.id)) return reply(res, 404, errors("entity_class", "not found"));
                         Json& record = s._classes[c.id];
                         Json changes = fieldsRecord(c.fields, CLASS_SAVE);
                         for (const auto& [k, v] : changes.items()) record[k] = v;
                         // The count rises after the merge and independently of what changed, in
                         // the same way as for games.
                         record["version"] = JsonOps::readInt(record, "version") + 1;
                         reply(res, 200, Json{{"id", c.id}, {"version", record["version"]}});
                     }},
                    {"entity_class",
                     "destroy",
                     "GET",
                     B::NONE,
                     true,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         // The sprite and the behavior of the class stay stored and can still be
                         // asked for by id. The picture's read path is no longer answered from the
                         // sprite, because serveAsset() needs the class to work it out.
                         s._classes.erase(c.id);
                         reply(res, 200, Json::object());
                     }},
                    {"entity_class",
                     "version",
                     "GET",
                     B::NONE,
                     false,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         if (!s._classes.count(c.id)) return reply(res, 404, errors("entity_class", "not found"));
                         reply(res, 200, Json(JsonOps::readInt(s._classes[c.id], "version")));
                     }},
                    {"entity_class",
                     "fetch",
                     "GET",
                     B::NONE,
                     false,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         if (!s._classes.count(c.id)) return reply(res, 404, errors("entity_class", "not found"));
                         // The record is wrapped under "entity_class", whereas the fetch reply of
                         // a game lists the same records bare.
                         reply(res, 200, Json{{"entity_class", s._classes[c.id]}});
                     }},
                    // behaviours and the bundle library
                    {"behavior",
                     "for_entity_class",
                     "GET",
                     B::NONE,
                     false,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         // The id in the path is the class's, which is also the key of this map.
                         // The record goes out exactly as it was seeded or saved.
                         auto it = s._behaviors.find(c.id);
                         if (it == s._behaviors.end()) return reply(res, 404, errors("behavior", "not found"));
                         reply(res, 200, it->second.reply);
                     }},
                    {"behavior",
                     "version",
                     "GET",
                     B::NONE,
                     false,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         // Here the id is the behavior's own, while the map is keyed by class, so
                         // all entries have to be searched.
                         for (const auto& [cls, b] : s._behaviors)
                             if (b.id == c.id) return reply(res, 200, Json(b.version));
                         reply(res, 404, errors("behavior", "not found"));
                     }},
                    {"behavior",
                     "new",
                     "POST",
                     B::FORM,
                     true,
                     false,
                     false,
                     {"entity_class_id", "data"},
                     [](Stand& s, Ctx& c, Res& res) {
                         auto data = JsonOps::tryParse(c.form["data"]);
                         if (!data) return reply(res, 422, errors("data", "is not JSON"));
                         int cls = JsonOps::toInt(Json(c.form["entity_class_id"]));
                         // Replaces any behavior the class already had and starts again with a new
                         // id at version 1. The parsed data becomes the reply of for_entity_class.
                         Behavior b{*data, ++s._nextId, 1};
                         s._behaviors[cls] = b;
                         reply(res, 200, Json{{"version", b.version}, {"id", b.id}});
                     }},
                    {"behavior",
                     "update",
                     "POST",
                     B::FORM,
                     true,
                     false,
                     true,
                     {"entity_class_id", "data"},
                     [](Stand& s, Ctx& c, Res& res) {
                         auto data = JsonOps::tryParse(c.form["data"]);
                         if (!data) return reply(res, 422, errors("data", "is not JSON"));
                         int cls = JsonOps::toInt(Json(c.form["entity_class_id"]));
                         // The class in the form selects the entry, and the id of the path is then
                         // written into it. A class without a behavior gets one here instead of an
                         // error.
                         Behavior& b = s._behaviors[cls];
                         b.reply = *data;
                         b.id = c.id;
                         b.version += 1;
                         reply(res, 200, Json{{"version", b.version}, {"id", b.id}});
                     }},
                    {"behavior_library",
                     "for_user",
                     "GET",
                     B::NONE,
                     false,
                     true,
                     false,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         Json list = Json::array();
                         // The lookup creates an empty record for a user who has only a token, so
                         // no check is needed before it.
                         for (const auto& entry : s._users[c.userId].bundles)
                             list.push_back(Json{{"behavior_library", entry}});
                         reply(res, 200, list);
                     }},
                    {"behavior_library",
                     "update",
                     "POST",
                     B::FORM,
                     true,
                     false,
                     false,
                     {"node_group_id", "name", "behaviors", "interface_layer"},
                     [](Stand& s, Ctx& c, Res& res) {
                         Json entry;
                         entry["node_group_id"] = c.form["node_group_id"];
                         entry["name"] = c.form["name"];
                         // Stays the text the client sent and is not parsed, so a reader of the
                         // list has to parse it. The interface_layer value becomes a boolean under
                         // the shorter name "interface".
                         entry["behaviors"] = c.form["behaviors"];
                         entry["interface"] = c.form["interface_layer"] == "true";
                         Json& bundles = s._users[c.userId].bundles;
                         for (auto& b : bundles) {
                             // An entry with the same group id is replaced in its place, so saving
                             // a bundle twice does not list it twice; otherwise the new one goes
                             // to the end.
                             if (JsonOps::readString(b, "node_group_id") == c.form["node_group_id"]) {
                                 b = entry;
                                 return reply(res, 200, Json::object());
                             }
                         }
                         bundles.push_back(entry);
                         reply(res, 200, Json::object());
                     }},
                    {"behavior_library",
                     "delete",
                     "GET",
                     B::NONE,
                     true,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         // The list is rebuilt without the entry, comparing ids as text. The id is
                         // known to be there because the row demands it. If nothing matches, the
                         // list stays as it was and the reply is still 200.
                         Json& bundles = s._users[c.userId].bundles;
                         Json kept = Json::array();
                         for (auto& b : bundles)
                             if (JsonOps::readString(b, "node_group_id") != *c.idText) kept.push_back(b);
                         bundles = kept;
                         reply(res, 200, Json::object());
                     }},
                    // sprites and sounds
                    {"asset_image",
                     "animations_for_entity_class",
                     "GET",
                     B::NONE,
                     false,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         Json animations = Json::array();
                         auto it = s._sprites.find(c.id);
                         if (it != s._sprites.end()) {
                             // The animations are kept as text and parsed on each request. A
                             // missing sprite, text that does not parse or a record without the
                             // list all give an empty list with status 200.
                             auto record = JsonOps::tryParse(it->second.animations);
                             if (record && record->is_object() && record->contains("animations"))
                                 animations = (*record)["animations"];
                         }
                         reply(res, 200, Json{{"animations", animations}});
                     }},
                    {"asset_image",
                     "version",
                     "GET",
                     B::NONE,
                     false,
                     false,
                     true,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         auto it = s._sprites.find(c.id);
                         // A class without a sprite reports version 0 instead of an error, so a
                         // client can ask before anything was drawn.
                         reply(res, 200, Json(it == s._sprites.end() ? 0 : it->second.version));
                     }},
                    {"asset_image",
                     "update_data",
                     "POST",
                     B::FORM,
                     true,
                     false,
                     true,
                     {"asset_image"},
                     [](Stand& s, Ctx& c, Res& res) {
                         auto record = JsonOps::tryParse(c.form["asset_image"]);
                         // The object test must come before the lookup by name, which is only
                         // valid on an object. A missing list turns into null there and fails the
                         // array test.
                         if (!record || !record->is_object() || !(*record)["animations"].is_array())
                             return reply(res, 422, errors("asset_image", "must be a record with an animations list"));
                         Sprite& sprite = s._sprites[c.id];
                         // The text is stored as received, not written anew from the parsed
                         // record, so a test can compare it with what the client sent.
                         sprite.animations = c.form["asset_image"];
                         sprite.version += 1;
                         // The count of animations is noted on the class only if the class is
                         // stored; the lookup would otherwise create an incomplete one.
                         if (s._classes.count(c.id))
                             s._classes[c.id]["assets_count"] = int((*record)["animations"].size());
                         reply(res, 200, Json{{"version", sprite.version}});
                     }},
                    {"asset_image",
                     "update_png",
                     "POST",
                     B::BYTES,
                     true,
                     false,
                     false,
                     {"game_id"},
                     [](Stand& s, Ctx& c, Res& res) {
                         if (!isPng(c.received.body)) return reply(res, 422, errors("png", "is not a PNG picture"));
                         Sprite& sprite = s._sprites[c.id];
                         sprite.png = c.received.body;
                         sprite.gameId = c.intValue("game_id");
                         // Animation data and picture share this one version, so saving both
                         // raises it by two.
                         sprite.version += 1;
                         reply(res, 200, Json{{"version", sprite.version}});
                     }},
                    {"asset_image",
                     "list_purchased",
                     "GET",
                     B::NONE,
                     false,
                     true,
                     false,
                     {},
                     [](Stand& s, Ctx& c, Res& res) { reply(res, 200, s._users[c.userId].purchased); }},
                    {"asset_sound",
                     "list",
                     "GET",
                     B::NONE,
                     false,
                     false,
                     false,
                     {},
                     [](Stand& s, Ctx&, Res& res) { reply(res, 200, s._soundList); }},
                    {"asset_sound",
                     "list_uploads",
                     "GET",
                     B::NONE,
                     false,
                     true,
                     false,
                     {},
                     [](Stand& s, Ctx& c, Res& res) {
                         reply(res, 200, Json{{"objects", s._users[c.userId].uploads}});
                     }},
                    {"asset_sound",
                     "upload",
                     "POST",
                     B::BYTES,
                     true,
                     false,
                     false,
                     {"name"},
                     [](Stand& s, Ctx& c, Res& res) {
                         // The path leads to no controller in the table, so a later GET of the
                         // returned address reaches serveAsset() and gets the same bytes back:
                         // user 3 and "a.mp3" give "/uploads/3/a.mp3".
                         std::string path = "/uploads/" + std::to_string(c.userId) + "/" + c.value("name");
                         s._files[path] = c.received.body;
                         // Uploading under the same name again replaces the bytes but adds a
                         // second entry to the list.
                         s._users[c.userId].uploads.push_back(c.value("name"));
                         reply(res, 200, Json{{"url", s.baseURL() + path}});
                     }},
                    // multiplayer connection information
                    {"rtc",
                     "combined",
                     "GET",
                     B::NONE,
                     false,
                     true,
                     false,
                     {"channel"},
                     [](Stand& s, Ctx&, Res& res) { reply(res, 200, s._rtc); }},
                };
    return table;
}

} // namespace servicetest
