/*
 * Feeds one JSON document to the readers of game, level and entity records and returns how many
 * entities were placed. Text that does not parse ends the run with 0. The game record goes to the
 * world first, then the entity records go through the load handler and entity list of a throwaway
 * level. The world outlives the call, so the library and the nodes are cleared before returning.
 */
#include "FuzzEntries.h"
#include "app/Grid.h"
#include "core/EntityClass.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/Node.h"
#include "platform/display/BitmapData.h"
#include "platform/runtime/Json.h"
#include "server/RESTClientEvent.h"

#include <string>

namespace fuzzentry {

namespace {

using platform::runtime::Json;

// The class the entity records of the corpus name (id 11), so that records of a known class make entities.
std::shared_ptr<core::EntityClass> knownClass()
{
    auto made =
        core::EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF336699), app::Grid::LAYER_FG);
    made->unmarshallFromJSON(Json::Value{{"id", 11}, {"name", "Hero"}, {"persistence", "none"}});
    return made;
}

} // namespace

size_t readWorldRecords(std::string_view bytes)
{
    ensureSetting(true);
    auto parsed = Json::tryParse(std::string(bytes));
    if (!parsed) return 0;
    const Json::Value input = *parsed;
    auto world = game::World::get_instance();
    auto hero = knownClass();
    world->library.insert(hero);
    if (const Json::Value* gameRecord = Json::find(input, "game")) {
        world->unmarshallProperties(*gameRecord);
        if (const Json::Value* levels = Json::find(*gameRecord, "levels"); levels && levels->is_array())
            for (Json::Value level : *levels) game::Level::create(&level)->unload();
    }
    // Whatever the game record did to the grid, the entities are read against size 32.
    app::Grid::set_size(32);
    Json::Value record = {{"id", 1}, {"name", "Corpus"}};
    auto level = game::Level::create(&record);
    level->loading = true;
    const Json::Value* entities = Json::find(input, "entities");
    // Without an "entities" member the handler gets a JSON null, not an empty list.
    server::RESTClientEvent answer(server::RESTClientEvent::SUCCESS, entities ? *entities : Json::Value());
    level->loadHandler(answer);
    // A fixed three passes bound the work, however long the list in the input is.
    for (int i = 0; i < 3; ++i) level->processEntityList(game::Level::MAX_ENTITIES_PER_FRAME);
    size_t placed = level->entities.size() + level->get_bgEntities().size() + level->get_uiEntities().size();
    level->unload();
    world->library.removeAll();
    hero->cleanup();
    logic::Node::cleanupAll();
    return placed;
}

} // namespace fuzzentry
