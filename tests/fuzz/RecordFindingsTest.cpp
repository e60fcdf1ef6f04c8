#include "app/Grid.h"
#include "core/EntityClass.h"
#include "core/IEntity.h"
#include "entry/FuzzEntries.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/Node.h"
#include "platform/display/BitmapData.h"
#include "platform/runtime/Json.h"
#include "server/RESTClientEvent.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

// Records the fuzz programs found mishandled, read as a player's game would read them.

namespace {

using platform::runtime::Json;

class RecordFindings : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fuzzentry::ensureSetting(false); }
    static void TearDownTestSuite() { fuzzentry::releaseSetting(); }
    testsupport::LogCapture quiet;
};

} // namespace

// A size of cells times the cell size beyond the 32-bit range (or endless) is the nearest size there is, not
// whatever the processor makes of the conversion (on x86 the smallest int: a negative view).
TEST_F(RecordFindings, ViewSizesBeyondTheIntegerRangeSaturate)
{
    struct Case {
        const char* record;
        int height, width;
    };
    for (const Case& c : std::vector<Case>{{R"({"gridSize":32,"height":1e308,"width":20})", INT_MAX, 640},
                                           {R"({"gridSize":32,"height":-1e308,"width":"abc"})", INT_MIN, 0},
                                           {R"({"gridSize":32,"height":12.5,"width":1e10})", 400, INT_MAX}}) {
        SCOPED_TRACE(c.record);
        auto world = game::World::get_instance();
        world->unmarshallProperties(*Json::tryParse(c.record));
        EXPECT_EQ(world->get_viewHeight(), c.height);
        EXPECT_EQ(world->get_viewWidth(), c.width);
    }
}

// An entity record placed beyond the integer range is placed at its edge; the records beside it are unchanged.
TEST_F(RecordFindings, EntityPlacesBeyondTheIntegerRangeSaturate)
{
    app::Grid::set_size(32);
    auto world = game::World::get_instance();
    world->quarvelVersion = 2;
    auto hero =
        core::EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF336699), app::Grid::LAYER_FG);
    hero->unmarshallFromJSON(Json::Value{{"id", 11}, {"name", "Hero"}, {"persistence", "none"}});
    world->library.insert(hero);
    Json::Value record = {{"id", 1}, {"name", "Far"}};
    auto level = game::Level::create(&record);
    level->loading = true;
    server::RESTClientEvent answer(
        server::RESTClientEvent::SUCCESS,
        *Json::tryParse(R"([{"entity":{"id":1,"entity_class_id":11,"grid_pos_x":1e300,"grid_pos_y":-1e300}},)"
                        R"({"entity":{"id":2,"entity_class_id":11,"grid_pos_x":3,"grid_pos_y":4.5}}])"));
    level->loadHandler(answer);
    level->processEntityList(game::Level::MAX_ENTITIES_PER_FRAME);

    std::vector<std::pair<double, double>> places;
    for (const auto& [key, entity] : level->entities) places.emplace_back(entity->displayPos.x, entity->displayPos.y);
    EXPECT_EQ(places, (std::vector<std::pair<double, double>>{{INT_MAX, INT_MIN}, {96, 144}}));

    level->unload();
    world->library.removeAll();
    hero->cleanup();
    logic::Node::cleanupAll();
}
