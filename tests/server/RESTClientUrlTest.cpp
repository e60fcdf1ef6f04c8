// Request URLs and packaged-reply names, against literals worked out by hand.

#include "server/RESTClient.h"
#include "support/service/ServiceKit.h"

#include <gtest/gtest.h>

using platform::runtime::Json;
using server::RESTClient;

namespace {

// One URL to build: the state that goes in and the literal that must come out. Nothing is sent, so
// the hosts need not exist.
struct UrlCase {
    const char* name;
    // Joined to the path as it stands, so a base that ends in a slash gives a double slash.
    const char* base;
    // Used twice, as the first part of the path and as the wrapper around each field name:
    // controller "level" with field id1 gives level[id1]=3.
    const char* controller;
    // Added to the path only when it is positive, so 0 and -3 both leave it out.
    int id;
    // An empty action adds no part of its own, so "game" with id 7 becomes /game/7.
    const char* action;
    // A record becomes query fields in its own order, ahead of auth_token. A bare number or text
    // is appended to the path, so "delete/" with 5 gives delete/5. Values are escaped byte by byte
    // as UTF-8, so é becomes %C3%A9, while field names stay as written. Numbers take their short
    // form: 3.0 is sent as 3 and 0.30000000000000004 as 0.3. A nested record is sent as its
    // escaped JSON text.
    const char* params; // JSON text; "" for the parameters' initial empty text
    const char* token; // nullptr: nobody signed in
    const char* expected;
};

// clang-format off
const UrlCase URL_CASES[] = {
    {"fetch with id",        "http://h", "game",  42, "fetch",     "null", "T1", "http://h/game/fetch/42?auth_token=T1"},
    {"record in order",      "http://h", "level", 0,  "swap_ords", R"({"id1":3,"id2":5})", "T1",
     "http://h/level/swap_ords?level[id1]=3&level[id2]=5&auth_token=T1"},
    {"fields keep order",    "http://h", "x",     0,  "a",         R"({"b":1,"a":2})", "T1", "http://h/x/a?x[b]=1&x[a]=2&auth_token=T1"},
    {"no action",            "http://h", "users.json", 0, "",      "null", "T1", "http://h/users.json?auth_token=T1"},
    {"no action with id",    "http://h", "game",  7,  "",          "null", "T1", "http://h/game/7?auth_token=T1"},
    {"id 0",                 "http://h", "level", 0,  "new",       "null", "T1", "http://h/level/new?auth_token=T1"},
    {"negative id",          "http://h", "entity", -3, "new",      "null", "T1", "http://h/entity/new?auth_token=T1"},
    {"empty record",         "http://h", "game",  1,  "version",   "{}",   "T1", "http://h/game/version/1?auth_token=T1"},
    {"before any invoke",    "http://h", "game",  1,  "version",   "",     "T1", "http://h/game/version/1?auth_token=T1"},
    {"space and tilde",      "http://h", "c",     0,  "a",         R"({"v":"a b~c"})", "T1", "http://h/c/a?c[v]=a%20b%7Ec&auth_token=T1"},
    {"query bytes",          "http://h", "c",     0,  "a",         R"({"v":"&=+/?#"})", "T1", "http://h/c/a?c[v]=%26%3D%2B%2F%3F%23&auth_token=T1"},
    {"non-ASCII",            "http://h", "c",     0,  "a",         R"({"v":"é"})", "T1", "http://h/c/a?c[v]=%C3%A9&auth_token=T1"},
    {"all 24 reserved",      "http://h", "c",     0,  "a",         R"({"v":"\"#$%&+,/:;<=>?@[\\]^`{|}~"})", "T1",
     "http://h/c/a?c[v]=%22%23%24%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D%7E&auth_token=T1"},
    {"kept punctuation",     "http://h", "c",     0,  "a",         R"({"v":"!'()*-._"})", "T1", "http://h/c/a?c[v]=!'()*-._&auth_token=T1"},
    {"control and DEL",      "http://h", "c",     0,  "a",         R"({"v":"\t\u007f"})", "T1", "http://h/c/a?c[v]=%09%7F&auth_token=T1"},
    {"field names as they are", "http://h", "c",  0,  "a",         R"({"a b":"x"})", "T1", "http://h/c/a?c[a b]=x&auth_token=T1"},
    {"value kinds",          "http://h", "c",     0,  "a",
     R"({"t":true,"f":false,"n":null,"i":-7,"d":2.5,"w":3.0,"big":1e15,"s":0.30000000000000004,"r":{"k":1}})", "T1",
     "http://h/c/a?c[t]=true&c[f]=false&c[n]=null&c[i]=-7&c[d]=2.5&c[w]=3&c[big]=1000000000000000&c[s]=0.3"
     "&c[r]=%7B%22k%22%3A1%7D&auth_token=T1"},
    {"number parameter",     "http://h", "c",     0,  "delete/",   "5",    "T1", "http://h/c/delete/5?auth_token=T1"},
    {"text parameter",       "http://h", "behavior_library", 0, "delete/", "\"17\"", "T1",
     "http://h/behavior_library/delete/17?auth_token=T1"},
    {"text parameter encoded", "http://h", "behavior_library", 0, "delete/", "\"a b/c\"", "T1",
     "http://h/behavior_library/delete/a%20b%2Fc?auth_token=T1"},
    {"signed out",           "http://h", "game",  42, "fetch",     "null", nullptr, "http://h/game/fetch/42?auth_token=null"},
    {"base ending in /",     "http://h/", "game", 42, "fetch",     "null", "T1", "http://h//game/fetch/42?auth_token=T1"},
};
// clang-format on

class RESTClientUrlTest : public servicetest::ServiceTest { };

TEST_F(RESTClientUrlTest, RequestUrls)
{
    for (const auto& c : URL_CASES) {
        SCOPED_TRACE(c.name);
        loadConfig(c.base);
        if (c.token)
            world->user->authToken = c.token;
        else
            world->user->authToken.reset();
        auto client = RESTClient::create(c.controller, c.id);
        // Skipping the assignment for an empty text keeps the value that a new client starts with,
        // which must add nothing to the URL.
        if (*c.params) client->params = Json::parse(c.params);
        EXPECT_EQ(client->URL(c.action), c.expected);
    }
}

// The same client is asked twice while its surroundings disappear, first the user and then the
// world. The token is therefore looked up on each call, and a missing link at either level counts
// as signed out.
TEST_F(RESTClientUrlTest, NoWorldOrNoUserSendsNullToken)
{
    loadConfig("http://h");
    auto client = RESTClient::create("game", 42);
    world->user.reset();
    EXPECT_EQ(client->URL("fetch"), "http://h/game/fetch/42?auth_token=null");
    world.reset();
    EXPECT_EQ(client->URL("fetch"), "http://h/game/fetch/42?auth_token=null");
}

TEST_F(RESTClientUrlTest, PackagedNames)
{
    // A packaged name is the assets folder, a hash of the source text and the suffix. The source
    // is the whole URL with its query, so a reply packaged for auth_token=null has a different
    // name from one for auth_token=T1.
    struct NameCase {
        const char* source;
        // Appended unchanged, which lets the same naming serve pictures as well as JSON replies.
        const char* suffix;
        const char* expected;
    };
    const NameCase cases[] = {
        {"http://h/game/fetch/42?auth_token=null", ".json", "assets/48e385a911c647d1ce987d3f3a0ebb5f.json"},
        {"http://h/level/swap_ords?level[id1]=3&level[id2]=5&auth_token=null", ".json",
         "assets/801256414976b1d03ffcec1320295cbd.json"},
        {"http://h/users.json?auth_token=T1", ".json", "assets/224df133090b3747e37dbd99452443cf.json"},
        {"", ".png", "assets/d41d8cd98f00b204e9800998ecf8427e.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(RESTClient::packagedName(c.source, c.suffix), c.expected);
    }
}

} // namespace
