// Saving and deleting a placed object as the service receives it: the action, the record with the legacy
// offsets of old games, the id taken from the reply before the listeners on the entity hear it, and no request
// at all without the right to save.

#include "CoreFakes.h"
#include "app/Grid.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "core/Perms.h"
#include "platform/display/BitmapData.h"
#include "server/RESTClientEvent.h"
#include "support/LogCapture.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

#include <gtest/gtest.h>

using core::Entity;
using core::EntityClass;
using platform::runtime::Json;

namespace {

// Turns each percent escape into one byte, so "entity%5Bid%5D" reads "entity[id]" and the tests
// can search for plain text. A "+" is left as it stands, and an escape cut short at the end of the
// text is copied unchanged.
std::string decoded(std::string query)
{
    std::string out;
    for (size_t i = 0; i < query.size(); ++i) {
        if (query[i] == '%' && i + 2 < query.size()) {
            out += char(std::stoi(query.substr(i + 1, 2), nullptr, 16));
            // Skips the two hex digits; the loop's own step then passes the percent sign.
            i += 2;
        } else {
            out += query[i];
        }
    }
    return out;
}

class EntitySaveTest : public servicetest::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        app::Grid::set_size(32);
        core::Perms::perms = core::Perms::PERM_SAVE;
        core::Perms::initialized = true;
        gameWorld = std::make_unique<coretest::FakeWorld>();
        ann = stand.addUser("ann", "ann@example.com", "pw");
        gameWorld->user->authToken = ann.token;
        gameWorld->id = 300;
        loadConfig(stand.baseURL());
        cls = EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF102030), 1);
        cls->unmarshallFromJSON(Json::parse(R"({"id": 44, "name": "Saved"})"));
    }
    void TearDown() override
    {
        core::Perms::perms = -1;
        core::Perms::initialized = false;
        gameWorld.reset();
        app::Grid::set_size(0);
        ServiceTest::TearDown();
    }
    // Saves and waits for the reply as the entity passes it on; returns the id the entity had by then.
    int saveAndWait(Entity& e)
    {
        std::optional<int> seenId;
        // The id is read inside the handler, not after the wait, because the callers check what a
        // listener sees at the moment the event is dispatched.
        auto conn = e.addEventListener(server::RESTClientEvent::SUCCESS,
                                       [&](platform::events::Event&) { seenId = e.get_id(); });
        e.save();
        EXPECT_TRUE(stepUntil([&] { return seenId.has_value(); }));
        // If no reply came, the expectation above has already failed, and -1 lets the test go on
        // without throwing on an empty optional.
        return seenId.value_or(-1);
    }

    std::unique_ptr<coretest::FakeWorld> gameWorld;
    servicetest::ServiceStandIn stand;
    servicetest::ServiceStandIn::Account ann;
    std::shared_ptr<EntityClass> cls;
};

TEST_F(EntitySaveTest, NewObjectWithLegacyOffsetsTakesItsIdFromTheReply)
{
    // The object at pixel (101, 128) lies in cell (3, 4) of a 32 pixel grid. Version 1 sends that
    // cell moved by 10 and 5, giving 13 and 9; version 2 sends 3 and 4 as they are.
    struct Row {
        int version;
        const char* x;
        const char* y;
    } rows[] = {{1, "entity[grid_pos_x]=13", "entity[grid_pos_y]=9"},
                {2, "entity[grid_pos_x]=3", "entity[grid_pos_y]=4"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.version);
        gameWorld->quarvelVersion = r.version;
        // Requests of the previous row would otherwise be counted in the exact sizes checked
        // below.
        stand.clearRequests();
        auto e = cls->createEntity(3 * 32 + 5, 4 * 32, false);
        e->updateInitialScale(2, 0.5);
        int idAtDispatch = saveAndWait(*e);
        auto sent = stand.requestsFor("/entity/new");
        ASSERT_EQ(sent.size(), 1u);
        std::string query = decoded(sent[0].query);
        EXPECT_NE(query.find(r.x), std::string::npos) << query;
        EXPECT_NE(query.find(r.y), std::string::npos) << query;
        for (const char* part : {"entity[entity_class_id]=44", "entity[game_id]=300", "entity[scale_x]=2",
                                 "entity[scale_y]=0.5", "entity[level_id]=0"})
            EXPECT_NE(query.find(part), std::string::npos) << part << " in " << query;
        EXPECT_GT(e->get_id(), 0);
        // Equal ids show that the entity took its id from the reply before it passed the event on.
        EXPECT_EQ(idAtDispatch, e->get_id());

        // The next save of the same object is an update of that id.
        saveAndWait(*e);
        EXPECT_EQ(stand.requestsFor("/entity/update/" + std::to_string(e->get_id())).size(), 1u);
    }
}

TEST_F(EntitySaveTest, NothingIsSentWithoutTheRight)
{
    core::Perms::perms = core::Perms::PERM_PLAY;
    testsupport::LogCapture logs;
    auto e = cls->createEntity(0, 0, false);
    // With an id the object counts as already saved, so the silence below does not come from it
    // being new.
    e->set_id(17);
    e->save();
    e->destroy();
    // A few application steps give a request that was wrongly queued the time to reach the service
    // before the count is read.
    for (int i = 0; i < 5; ++i) app->step(16);
    EXPECT_EQ(stand.requestCount(), 0u);
    // One warning comes from save and one from destroy.
    EXPECT_EQ(logs.count("[WARN] no permission to update entity, skipping..."), 2u);
}

TEST_F(EntitySaveTest, DestroyAndAFailedReplyKeepTheId)
{
    auto e = cls->createEntity(0, 0, false);
    e->set_id(9999);
    bool failed = false;
    auto conn = e->addEventListener(server::RESTClientEvent::FAILURE, [&](platform::events::Event&) { failed = true; });
    e->save();
    ASSERT_TRUE(stepUntil([&] { return failed; }));
    EXPECT_EQ(e->get_id(), 9999);
    e->destroy();
    // The destroy address is built from the id, so this also shows that the failed save left it
    // usable.
    ASSERT_TRUE(stepUntil([&] { return stand.requestsFor("/entity/destroy/9999").size() == 1; }));
}

} // namespace
