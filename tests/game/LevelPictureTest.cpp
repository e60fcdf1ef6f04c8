#include "GameFixture.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Renderer.h"
#include "support/GoldenImage.h"

// The first level of a game drawn by the real render surface with the entity package's classes and entities:
// a background row, foreground objects and a UI marker, over the level's background colour.

using namespace gametest;

namespace {

class LevelPicture : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        game::Level::entityFactory = nullptr; // the entity package's entities
        game::Level::surfaceFactory = nullptr; // the render surface
        packaged();
    }
    std::shared_ptr<core::EntityClass> makeClass(int id, int layer, uint32_t colour)
    {
        auto c = core::EntityClass::create(platform::display::BitmapData::create(32, 32, false, colour), layer);
        c->set_id(id);
        c->set_name("class " + std::to_string(id));
        world->library.insert(c);
        return c;
    }
};

} // namespace

TEST_F(LevelPicture, TheFirstLevelShowsItsThreeGlobalLayers)
{
    world->unmarshallProperties(JsonValue{{"gridSize", 32}, {"id", 5}, {"width", 10}, {"height", 7}});
    makeClass(1, app::Grid::LAYER_BG, 0xFF2E7D32);
    makeClass(2, app::Grid::LAYER_FG, 0xFFC62828);
    makeClass(3, app::Grid::LAYER_UI, 0xFFFFD54F);
    std::vector<JsonValue> records;
    int id = 1;
    for (int x = 0; x < 10; ++x) records.push_back(entityRecord(id++, 1, x, 6));
    for (int x : {2, 4, 7}) records.push_back(entityRecord(id++, 2, x, 5 - x % 3));
    records.push_back(entityRecord(id++, 3, 9, 0));
    reply("entity", 40, "for_level", entityList(records));
    JsonValue level = {{"id", 40}, {"name", "First"}, {"bg_color", 0x1E3A5F}};
    world->set_level(game::Level::create(&level));
    world->setX(0);
    world->setY(0);
    frames(3);
    ASSERT_TRUE(current()->get_loaded());
    EXPECT_EQ(current()->bgEntities.size(), 10u);
    EXPECT_EQ(current()->entities.size(), 3u);
    EXPECT_EQ(current()->uiEntities.size(), 1u);

    platform::display::Renderer renderer;
    testsupport::expectGolden(renderer, *stage, 320, 240, std::string(QUARVEL_FIXTURES) + "/game/first-level.png");
}
