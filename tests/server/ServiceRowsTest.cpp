// Every request of the service interface, sent through the client to the stand-in and compared byte for byte
// with what the stand-in received, together with the part of the reply the caller reads.

#include "platform/display/BitmapData.h"
#include "server/PostData.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"
#include "support/LogCapture.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

#include <gtest/gtest.h>

using platform::events::Event;
using platform::events::Listener;
using platform::runtime::Json;
using server::PostData;
using server::RESTClient;
using server::RESTClientEvent;

namespace {

// Also written out in the sign_in.json row, in its form and in its expected body. The three must
// stay the same, or the sign-in fails and the log check at the end looks for the wrong text.
const char* PASSWORD = "pa55-Secret!";

// Decides the method and the content type: NONE sends a GET without a body, FORM a POST of
// URL-encoded variables and BYTES a POST of raw octets.
enum class Body { NONE, FORM, BYTES };

struct RowCase {
    // Also the wrapper of the parameter names, so a row for "rtc" with channel expects
    // rtc[channel] in its query.
    const char* controller;
    // What it identifies depends on the action: level/update/7 names a level, but level/reload/42
    // names the game whose levels are wanted, and entity/for_level/7 a level. With 0 the path has
    // no number.
    int id;
    // The trailing slash in "delete/" matters: the text parameter "17" is appended directly and
    // gives /behavior_library/delete/17.
    const char* action;
    // The JSON kind of a value shows in the query. In the entity_class update row, friction false
    // is sent as false and collides 0 as 0, so changing one into the other changes the request.
    const char* params; // JSON text of the parameters
    Body body;
    // The values have to be JSON strings, even for numbers such as "42", because the loop reads
    // them as strings and any other kind throws. The field is not parsed for rows without a form.
    const char* form; // JSON record of the form variables, in order
    // What the stand-in must have received ({T} stands for the token, {B} for the stand-in's base).
    const char* method;
    const char* path;
    // Compared unescaped and in order, with the token last. The brackets of field names appear as
    // they are here, whereas in a form body they become %5B and %5D.
    const char* query;
    // Empty for the GET rows, which must arrive without a content type.
    const char* contentType;
    const char* sentBody; // form rows; bytes rows send the PNG below
    // The reply: the value at a JSON pointer, as JSON text.
    const char* pointer;
    // Being JSON text, a string keeps its quotation marks, so the number 17 and the text "17" are
    // different expectations. An empty pointer selects the whole reply.
    const char* value;
};

// clang-format off
const RowCase ROWS[] = {
    {"users", 0, "get_id", "null", Body::NONE, "", "GET", "/users/get_id", "auth_token={T}", "", "", "", "1001"},
    {"users", 0, "sign_in.json", "null", Body::FORM, R"({"user[email]":"ann@example.com","user[password]":"pa55-Secret!"})",
     "POST", "/users/sign_in.json", "auth_token={T}", "application/x-www-form-urlencoded",
     "user%5Bemail%5D=ann%40example.com&user%5Bpassword%5D=pa55-Secret!", "/user/id", "1001"},
    {"users.json", 0, "", "null", Body::FORM,
     R"({"user[username]":"bob","user[email]":"bob@example.com","user[password]":"pw2","user[password_confirm]":"pw2"})",
     "POST", "/users.json", "auth_token={T}", "application/x-www-form-urlencoded",
     "user%5Busername%5D=bob&user%5Bemail%5D=bob%40example.com&user%5Bpassword%5D=pw2&user%5Bpassword_confirm%5D=pw2",
     "/user/id", "1002"},
    {"dev_teams", 0, "mine", "null", Body::NONE, "", "GET", "/dev_teams/mine", "auth_token={T}", "", "",
     "/teams/0/name", R"("Crew")"},
    {"game", 0, "new", R"({"quarvel_version":2,"client_version":2,"client_platform":"windows"})", Body::NONE, "",
     "GET", "/game/new", "game[quarvel_version]=2&game[client_version]=2&game[client_platform]=windows&auth_token={T}",
     "", "", "", "1002"},
    {"game", 42, "fetch", "null", Body::NONE, "", "GET", "/game/fetch/42", "auth_token={T}", "", "",
     "/game/entity_classes/0/name", R"("Hero")"},
    {"game", 42, "version", "null", Body::NONE, "", "GET", "/game/version/42", "auth_token={T}", "", "", "", "3"},
    {"game", 42, "properties", "null", Body::NONE, "", "GET", "/game/properties/42", "auth_token={T}", "", "",
     "/game/gridSize", "32"},
    {"game", 42, "update",
     R"({"gravityX":0,"gravityY":10,"pause_objects":false,"width":20,"orientation":"None","height":12,"dev_team_id":0,)"
     R"("private_game":false,"drag":0.5,"name":"Marrow dune","gridSize":32,"max_players":4,"device":"None"})",
     Body::NONE, "", "GET", "/game/update/42",
     "game[gravityX]=0&game[gravityY]=10&game[pause_objects]=false&game[width]=20&game[orientation]=None&game[height]=12"
     "&game[dev_team_id]=0&game[private_game]=false&game[drag]=0.5&game[name]=Marrow%20dune&game[gridSize]=32"
     "&game[max_players]=4&game[device]=None&auth_token={T}", "", "", "/version", "4"},
    {"game", 42, "update_screenshot", "null", Body::BYTES, "", "POST", "/game/update_screenshot/42", "auth_token={T}",
     "application/octet-stream", "", "", "{}"},
    {"game", 0, "play_games", R"({"mine":"true","page":0})", Body::NONE, "", "GET", "/game/play_games",
     "game[mine]=true&game[page]=0&auth_token={T}", "", "", "/0/game/name", R"("Marrowdune")"},
    {"game", 0, "delete", R"({"id":42})", Body::NONE, "", "GET", "/game/delete", "game[id]=42&auth_token={T}", "", "",
     "", "{}"},
    {"level", 0, "new", R"({"game_id":42,"bg_color":"4278190080","name":"Two","ordinal":2})", Body::NONE, "", "GET",
     "/level/new", "level[game_id]=42&level[bg_color]=4278190080&level[name]=Two&level[ordinal]=2&auth_token={T}", "", "",
     "/id", "1002"},
    {"level", 7, "update", R"({"game_id":42,"bg_color":"16777215","name":"One","ordinal":0})", Body::NONE, "", "GET",
     "/level/update/7", "level[game_id]=42&level[bg_color]=16777215&level[name]=One&level[ordinal]=0&auth_token={T}", "",
     "", "/id", "7"},
    {"level", 7, "delete", "null", Body::NONE, "", "GET", "/level/delete/7", "auth_token={T}", "", "", "", "{}"},
    {"level", 42, "reload", "null", Body::NONE, "", "GET", "/level/reload/42", "auth_token={T}", "", "",
     "/1/level/name", R"("Two")"},
    {"level", 0, "swap_ords", R"({"id1":7,"id2":8})", Body::NONE, "", "GET", "/level/swap_ords",
     "level[id1]=7&level[id2]=8&auth_token={T}", "", "", "", "{}"},
    {"entity", 7, "for_level", "null", Body::NONE, "", "GET", "/entity/for_level/7", "auth_token={T}", "", "",
     "/0/entity/name", R"("rock")"},
    {"entity", 0, "new",
     R"({"entity_class_id":5,"game_id":42,"grid_pos_x":1.5,"grid_pos_y":2,"level_id":7,"name":"rock 2","scale_x":1,"scale_y":1})",
     Body::NONE, "", "GET", "/entity/new",
     "entity[entity_class_id]=5&entity[game_id]=42&entity[grid_pos_x]=1.5&entity[grid_pos_y]=2&entity[level_id]=7"
     "&entity[name]=rock%202&entity[scale_x]=1&entity[scale_y]=1&auth_token={T}", "", "", "/id", "1002"},
    {"entity", 70, "update",
     R"({"entity_class_id":5,"game_id":42,"grid_pos_x":3,"grid_pos_y":4,"level_id":7,"name":"rock","scale_x":2,"scale_y":0.5})",
     Body::NONE, "", "GET", "/entity/update/70",
     "entity[entity_class_id]=5&entity[game_id]=42&entity[grid_pos_x]=3&entity[grid_pos_y]=4&entity[level_id]=7"
     "&entity[name]=rock&entity[scale_x]=2&entity[scale_y]=0.5&auth_token={T}", "", "", "/id", "70"},
    {"entity", 70, "destroy", "null", Body::NONE, "", "GET", "/entity/destroy/70", "auth_token={T}", "", "", "", "{}"},
    {"entity", 0, "clone", "null", Body::FORM,
     R"({"game_id":"42","level_id":"7","entity_class_id":"5","name_count":"3","positions":"1/2,3/4"})", "POST",
     "/entity/clone", "auth_token={T}", "application/x-www-form-urlencoded",
     "game_id=42&level_id=7&entity_class_id=5&name_count=3&positions=1%2F2%2C3%2F4", "/ids", "[1002,1003]"},
    {"entity_class", 0, "new",
     R"({"game_id":42,"aabb_h":32,"aabb_w":32,"aabb_x":0,"aabb_y":0,"forward":"right","parent":0,"persistence":"none",)"
     R"("bg":false,"ui":false,"cols":1,"name":"Crate","replication_policy":0,"rows":1,"collisionFilter":0,"layer":1,)"
     R"("moves":true,"friction":0.5,"restitution":0.2,"density":1,"collides":true,"solid":true,"gravity":true,)"
     R"("physics_rot":false,"collider":"rectangle"})",
     Body::NONE, "", "GET", "/entity_class/new",
     "entity_class[game_id]=42&entity_class[aabb_h]=32&entity_class[aabb_w]=32&entity_class[aabb_x]=0"
     "&entity_class[aabb_y]=0&entity_class[forward]=right&entity_class[parent]=0&entity_class[persistence]=none"
     "&entity_class[bg]=false&entity_class[ui]=false&entity_class[cols]=1&entity_class[name]=Crate"
     "&entity_class[replication_policy]=0&entity_class[rows]=1&entity_class[collisionFilter]=0&entity_class[layer]=1"
     "&entity_class[moves]=true&entity_class[friction]=0.5&entity_class[restitution]=0.2&entity_class[density]=1"
     "&entity_class[collides]=true&entity_class[solid]=true&entity_class[gravity]=true&entity_class[physics_rot]=false"
     "&entity_class[collider]=rectangle&auth_token={T}", "", "", "/version", "1"},
    {"entity_class", 5, "update",
     R"({"game_id":42,"aabb_h":30,"aabb_w":28,"aabb_x":2,"aabb_y":1,"forward":"up","parent":0,"persistence":"local",)"
     R"("bg":false,"ui":false,"cols":2,"name":"Hero","replication_policy":1,"rows":1,"collisionFilter":0,"layer":2,)"
     R"("moves":false,"friction":false,"restitution":0,"density":0,"collides":0,"solid":0,"gravity":0,)"
     R"("physics_rot":0,"collider":"circle"})",
     Body::NONE, "", "GET", "/entity_class/update/5",
     "entity_class[game_id]=42&entity_class[aabb_h]=30&entity_class[aabb_w]=28&entity_class[aabb_x]=2"
     "&entity_class[aabb_y]=1&entity_class[forward]=up&entity_class[parent]=0&entity_class[persistence]=local"
     "&entity_class[bg]=false&entity_class[ui]=false&entity_class[cols]=2&entity_class[name]=Hero"
     "&entity_class[replication_policy]=1&entity_class[rows]=1&entity_class[collisionFilter]=0&entity_class[layer]=2"
     "&entity_class[moves]=false&entity_class[friction]=false&entity_class[restitution]=0&entity_class[density]=0"
     "&entity_class[collides]=0&entity_class[solid]=0&entity_class[gravity]=0&entity_class[physics_rot]=0"
     "&entity_class[collider]=circle&auth_token={T}", "", "", "/version", "3"},
    {"entity_class", 5, "destroy", "null", Body::NONE, "", "GET", "/entity_class/destroy/5", "auth_token={T}", "", "",
     "", "{}"},
    {"entity_class", 5, "version", "null", Body::NONE, "", "GET", "/entity_class/version/5", "auth_token={T}", "", "",
     "", "2"},
    {"entity_class", 5, "fetch", "null", Body::NONE, "", "GET", "/entity_class/fetch/5", "auth_token={T}", "", "",
     "/entity_class/name", R"("Hero")"},
    {"behavior", 5, "for_entity_class", "null", Body::NONE, "", "GET", "/behavior/for_entity_class/5",
     "auth_token={T}", "", "", "/behavior/nodes", "[]"},
    {"behavior", 55, "version", "null", Body::NONE, "", "GET", "/behavior/version/55", "auth_token={T}", "", "", "", "4"},
    {"behavior", 0, "new", "null", Body::FORM, R"({"entity_class_id":"5","data":"{\"behavior\":{}}"})", "POST",
     "/behavior/new", "auth_token={T}", "application/x-www-form-urlencoded",
     "entity_class_id=5&data=%7B%22behavior%22%3A%7B%7D%7D", "/version", "1"},
    {"behavior", 55, "update", "null", Body::FORM, R"({"entity_class_id":"5","data":"{\"behavior\":{}}"})", "POST",
     "/behavior/update/55", "auth_token={T}", "application/x-www-form-urlencoded",
     "entity_class_id=5&data=%7B%22behavior%22%3A%7B%7D%7D", "/version", "5"},
    {"behavior_library", 0, "for_user", "null", Body::NONE, "", "GET", "/behavior_library/for_user", "auth_token={T}",
     "", "", "/0/behavior_library/name", R"("Jump")"},
    {"behavior_library", 0, "update", "null", Body::FORM,
     R"({"node_group_id":"17","name":"Jump","behaviors":"{}","interface_layer":"false"})", "POST",
     "/behavior_library/update", "auth_token={T}", "application/x-www-form-urlencoded",
     "node_group_id=17&name=Jump&behaviors=%7B%7D&interface_layer=false", "", "{}"},
    {"behavior_library", 0, "delete/", R"("17")", Body::NONE, "", "GET", "/behavior_library/delete/17",
     "auth_token={T}", "", "", "", "{}"},
    {"asset_image", 5, "animations_for_entity_class", "null", Body::NONE, "", "GET",
     "/asset_image/animations_for_entity_class/5", "auth_token={T}", "", "", "/animations/0/name", R"("walk")"},
    {"asset_image", 5, "version", "null", Body::NONE, "", "GET", "/asset_image/version/5", "auth_token={T}", "", "", "",
     "6"},
    {"asset_image", 5, "update_data", "null", Body::FORM, R"({"asset_image":"{\"animations\":[]}"})", "POST",
     "/asset_image/update_data/5", "auth_token={T}", "application/x-www-form-urlencoded",
     "asset_image=%7B%22animations%22%3A%5B%5D%7D", "/version", "7"},
    {"asset_image", 5, "update_png", R"({"game_id":42})", Body::BYTES, "", "POST", "/asset_image/update_png/5",
     "asset_image[game_id]=42&auth_token={T}", "application/octet-stream", "", "/version", "7"},
    {"asset_image", 0, "list_purchased", "null", Body::NONE, "", "GET", "/asset_image/list_purchased",
     "auth_token={T}", "", "", "/pack1/scale", "1"},
    {"asset_sound", 0, "list", "null", Body::NONE, "", "GET", "/asset_sound/list", "auth_token={T}", "", "", "/1/fx/0",
     R"("b.ogg")"},
    {"asset_sound", 0, "list_uploads", "null", Body::NONE, "", "GET", "/asset_sound/list_uploads", "auth_token={T}",
     "", "", "/objects/0/name", R"("mine.ogg")"},
    {"asset_sound", 0, "upload", R"({"name":"new.ogg"})", Body::BYTES, "", "POST", "/asset_sound/upload",
     "asset_sound[name]=new.ogg&auth_token={T}", "application/octet-stream", "", "/url", R"("{B}/uploads/1001/new.ogg")"},
    {"rtc", 0, "combined", R"({"channel":"TeamCollab"})", Body::NONE, "", "GET", "/rtc/combined",
     "rtc[channel]=TeamCollab&auth_token={T}", "", "", "/signal_host", R"("sh")"},
};
// clang-format on

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // pattern is not replaced again. In "auth_token={T}" with the token T1, the match is at 11 and
    // the search goes on from 13. The pattern must not be empty, as an empty one matches at every
    // position and the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Called separately for the seeded sprite, the upload and the expected body, so the comparison
// relies on equal pixels being encoded to equal bytes.
std::string picture()
{
    platform::display::BitmapData bitmap(2, 2, true, 0xFF336699);
    auto png = bitmap.encodePNG(bitmap.rect());
    // Built from a pair of iterators because PNG data contains zero bytes, at which a C string
    // would end.
    return std::string(png.begin(), png.end());
}

// The records every row reads or changes.
servicetest::ServiceStandIn::Account seed(servicetest::ServiceStandIn& s)
{
    // She has to be the first user, because the game below and the expected replies count on her
    // id being 1001.
    auto ann = s.addUser("ann", "ann@example.com", PASSWORD);
    s.addTeam(ann.id, Json::parse(R"({"id":3,"name":"Crew"})"));
    // Version 3 is what the version row reads back, and the update row expects 4, one higher.
    s.addGame(Json::parse(
        R"({"id":42,"name":"Marrowdune","user_id":1001,"version":3,"width":20,"height":12,"gridSize":32})"));
    s.addLevel(42, Json::parse(R"({"id":7,"name":"One","bg_color":16777215,"ordinal":0})"));
    // With ordinal 1 this level comes second when the levels of game 42 are reloaded, so
    // /1/level/name finds "Two".
    s.addLevel(42, Json::parse(R"({"id":8,"name":"Two","bg_color":0,"ordinal":1})"));
    s.addEntity(7, Json::parse(R"({"id":70,"entity_class_id":5,"grid_pos_x":1,"grid_pos_y":2,"name":"rock"})"));
    // The entity above already refers to this class by its id 5. Version 2 is expected by the
    // version row and 3 by the update row.
    s.addEntityClass(42, Json::parse(R"({"id":5,"name":"Hero","assets_count":1,"version":2})"));
    // 55 is the behavior's own id and 4 its version, while 5 is the class it belongs to. The rows
    // use both ids: for_entity_class/5 but version/55.
    s.setBehavior(5, Json::parse(R"({"behavior":{"nodes":[]}})"), 55, 4);
    // The group id is text and not a number, which is why the delete row passes its parameter in
    // quotation marks.
    s.addBundle(ann.id, Json::parse(R"({"node_group_id":"17","name":"Jump","behaviors":"{}","interface":false})"));
    // The sprite belongs to class 5 and starts at version 6. The drawing data and the picture are
    // uploaded by separate rows, and either upload on its own raises the version to 7.
    s.setSprite(5, {R"({"animations":[{"delay":5,"offsets":[{"x":1,"y":0}],"name":"walk"}]})", picture(), 6, 42});
    // The list mixes plain names with a folder record, so /1/fx/0 steps into the second entry,
    // then into its "fx" list, and finds "b.ogg".
    s.setSoundList(Json::parse(R"(["a.ogg",{"fx":["b.ogg"]}])"));
    s.addUpload(ann.id, Json::parse(R"({"name":"mine.ogg"})"));
    s.setPurchased(ann.id, Json::parse(R"({"pack1":{"scale":1,"groups":[]}})"));
    s.setRtcInfo(Json::parse(R"({"signal_token":"st","signal_host":"sh","turn_hosts":{"v":{"iceServers":[]}}})"));
    // The caller needs the account for its token, which is not known in advance.
    return ann;
}

class ServiceRowsTest : public servicetest::ServiceTest { };

TEST_F(ServiceRowsTest, EveryRowAsTheStandInReceivesIt)
{
    // Declared outside the loop so that the check at the end covers the log of all rows together.
    testsupport::LogCapture logs;
    std::vector<std::string> secrets;
    size_t checked = 0;
    for (const auto& row : ROWS) {
        SCOPED_TRACE(std::string(row.controller) + "/" + row.action);
        servicetest::ServiceStandIn stand;
        auto ann = seed(stand);
        secrets.push_back(ann.token);
        loadConfig(stand.baseURL());
        world->user->authToken = ann.token;

        auto client = RESTClient::create(row.controller, row.id);
        std::vector<std::string> types;
        Json::Value response;
        // The lambda refers to locals of this pass through the loop, which is enough because the
        // row waits for its event before they go. A second event would overwrite the response but
        // still lengthen the list of types.
        auto record = Listener::function([&](Event& e) {
            types.push_back(e.type());
            response = static_cast<RESTClientEvent&>(e).response;
        });
        client->addEventListener(RESTClientEvent::SUCCESS, record);
        client->addEventListener(RESTClientEvent::FAILURE, record);

        // Stays null for rows without a body, and a null post is what makes the request a GET.
        server::PostDataPtr post;
        if (row.body == Body::FORM) {
            platform::net::URLVariables vars;
            Json::Value form = Json::parse(row.form);
            // The variables are set in the order in which the row writes them, and the expected
            // body depends on that order: username comes before email in the registration row.
            for (const auto& [name, value] : form.items()) vars.set(name, value.get<std::string>());
            post = PostData::fromUrlVars(vars);
        } else if (row.body == Body::BYTES) {
            post = PostData::fromBytes(platform::net::ByteArray::fromString(picture()));
        }
        // A row whose parameters read "null" passes a JSON null here, which adds nothing to the
        // query.
        client->invoke(row.action, Json::parse(row.params), std::nullopt, post);
        ASSERT_TRUE(stepUntil([&] { return !types.empty(); }));
        // One more frame gives a surplus event the chance to show up before the types are
        // compared.
        app->step(16);

        auto received = stand.requests();
        // Fatal, because the checks below read the first element and an empty list has none.
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].method, row.method);
        EXPECT_EQ(received[0].path, row.path);
        // The token differs from run to run, so the {T} in the row is filled in just before the
        // comparison.
        EXPECT_EQ(received[0].query, replaceAll(row.query, "{T}", ann.token));
        EXPECT_EQ(received[0].contentType, row.contentType);
        // Rows that send bytes leave sentBody empty and are compared with the generated picture,
        // zero bytes included.
        EXPECT_EQ(received[0].body, row.body == Body::BYTES ? picture() : std::string(row.sentBody));

        ASSERT_EQ(types, std::vector<std::string>{RESTClientEvent::SUCCESS});
        // The text has to be empty or start with a slash, since json_pointer throws on anything
        // else.
        Json::Value::json_pointer pointer(row.pointer);
        // Looking first keeps a missing value from throwing in at() below, and the whole reply is
        // printed to show what came in its place.
        ASSERT_TRUE(response.contains(pointer)) << Json::stringify(response);
        EXPECT_EQ(Json::stringify(response.at(pointer)), replaceAll(row.value, "{B}", stand.baseURL()));
        ++checked;
    }
    // Counts the rows that got through the whole loop body, so a row skipped by a later change to
    // the loop would be noticed.
    EXPECT_EQ(checked, std::size(ROWS));
    // Runs once after the last row and compares each captured line with each row's token. The
    // password is looked for as well, since the sign-in row sends it in its form.
    for (const auto& line : logs.lines()) {
        for (const auto& token : secrets) EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(PASSWORD), std::string::npos) << line;
    }
}

} // namespace
