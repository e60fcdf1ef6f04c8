#include "GameFixture.h"
#include "server/RESTClientEvent.h"

#include <filesystem>
#include <fstream>
#include <sstream>

// Replays the seed corpus of the record fuzzer: every file is a JSON text whose "game" goes through the game
// record reader and the level constructor, and whose "entities" is a level's answer, turned into entities.
// Nothing may crash; what is logged is not checked here.

using namespace gametest;

namespace {

class RecordCorpus : public GameTest { };

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(RecordCorpus, EverySeedIsReadWithoutHarm)
{
    auto folder = std::filesystem::path(QUARVEL_FIXTURES).parent_path().parent_path() / "fuzz" / "corpus" / "game";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    world->library.insert(FakeClass::named(11, "Hero"));
    int seeds = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(file.path().filename().string());
        ++seeds;
        testsupport::LogCapture quiet;
        auto parsed = Json::tryParse(readFile(file.path()));
        if (!parsed) continue;
        JsonValue input = *parsed;
        const JsonValue* game = Json::find(input, "game");
        if (game) {
            world->unmarshallProperties(*game);
            if (const JsonValue* levels = Json::find(*game, "levels"); levels && levels->is_array())
                for (JsonValue level : *levels) game::Level::create(&level);
        }
        app::Grid::set_size(32);
        JsonValue record = {{"id", 1}, {"name", "Corpus"}};
        auto level = game::Level::create(&record);
        level->loading = true;
        const JsonValue* entities = Json::find(input, "entities");
        server::RESTClientEvent answer(server::RESTClientEvent::SUCCESS, entities ? *entities : JsonValue());
        level->loadHandler(answer);
        for (int i = 0; i < 3; ++i) level->processEntityList(game::Level::MAX_ENTITIES_PER_FRAME);
        level->unload();
    }
    EXPECT_GE(seeds, 6);
}
