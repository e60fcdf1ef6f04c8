// Entities drawn through preRender on a tile map: flips, scales, rotations (a class facing "up" included) and an
// animated class stepped to a known frame, against a reference picture checked by eye.

#include "CoreFakes.h"
#include "app/Builder.h"
#include "app/Grid.h"
#include "assets/Image.h"
#include "assets/SpriteSheet.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/RenderFixture.h"
#include "platform/display/Tile.h"
#include "platform/display/Tilemap.h"
#include "platform/display/Tileset.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

using core::Entity;
using core::EntityClass;
using platform::display::BitmapData;
using platform::runtime::Json;

namespace {

constexpr int GW = 256;
constexpr int GH = 160;

// A 32 x 32 arrow pointing right with a yellow top edge, so turns and both flips show.
void drawArrow(BitmapData& b, int ox, uint32_t body)
{
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool shaft = y >= 12 && y < 20 && x >= 4 && x < 20;
            bool head = x >= 20 && x < 30 && std::abs(y - 16) <= (30 - x);
            if (shaft || head) b.setPixel32(ox + x, y, body);
            if (y < 3 && x >= 4 && x < 28) b.setPixel32(ox + x, y, 0xFFFFD000);
        }
}

class EntityGoldenTest : public rendertest::RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        app::Grid::set_size(32);
        app::Builder::mode = app::Builder::PLAY_MODE;
        world.level = std::make_unique<coretest::FakeLevel>();
    }
    void TearDown() override
    {
        for (auto& e : entities) e->cleanup();
        for (auto& c : classes) c->cleanup();
        app::Builder::mode = 0;
        app::Grid::set_size(0);
    }
    std::shared_ptr<EntityClass> makeClass(const std::string& record)
    {
        auto picture = BitmapData::create(32, 32, true, 0);
        drawArrow(*picture, 0, 0xFF3080E0);
        auto c = EntityClass::create(picture, 1);
        c->unmarshallFromJSON(Json::parse(record));
        c->get_image()->cacheBounds();
        classes.push_back(c);
        return c;
    }
    std::shared_ptr<Entity> place(const std::shared_ptr<EntityClass>& c, int x, int y)
    {
        auto e = c->createEntity(x, y, false);
        entities.push_back(e);
        return e;
    }
    void show(platform::display::Tilemap& map, const std::shared_ptr<Entity>& e)
    {
        e->preRender();
        map.addTile(e->tile);
    }

    coretest::FakeWorld world;
    coretest::BodyMaker bodies;
    std::vector<std::shared_ptr<EntityClass>> classes;
    std::vector<std::shared_ptr<Entity>> entities;
};

TEST_F(EntityGoldenTest, FlipsScalesRotationsAndAnAnimationFrame)
{
    auto plain = makeClass(R"({"id": 1, "collides": true})");
    auto up = makeClass(R"({"id": 2, "collides": true, "forward": "up"})");
    auto spin = makeClass(R"({"id": 3})");
    for (auto& c : {plain, up}) c->updateGeometry();
    auto map = platform::display::Tilemap::create(GW, GH, plain->tileset, false);

    // Row 1: as drawn, reversed, reversed and vertical.
    auto a = place(plain, 8, 4), b = place(plain, 56, 4), c = place(plain, 104, 4);
    b->get_image()->reversed = true;
    c->get_image()->reversed = true;
    c->get_image()->verticalFlip = true;
    for (auto& e : {a, b, c}) show(*map, e);

    // Row 2: scaled by 2 and by 0.5.
    auto big = place(plain, 24, 56), small = place(plain, 104, 56);
    big->updateInitialScale(2, 2);
    small->updateInitialScale(0.5, 0.5);
    for (auto& e : {big, small}) show(*map, e);

    // Row 3: bodies turned 30 and -30 degrees, and a class facing up at rest.
    auto r1 = place(plain, 8, 116), r2 = place(plain, 56, 116), r3 = place(up, 104, 116);
    for (auto& e : {r1, r2, r3}) e->rebuildPhysics(*world.level->sim);
    r1->rotate(30, false, true);
    r2->rotate(-30, false, true);
    r3->rotate(270, false, true);
    for (auto& e : {r1, r2, r3}) show(*map, e);

    // Right column: an animated class stepped to its second frame.
    auto anim = assets::Animation::create("spin", 0);
    anim->get_data()->frameOffsets = {{0, 0}, {1, 0}};
    auto image = spin->get_image();
    image->insertAnimation(anim);
    // The loaded sheet: the blue frame, then a red one.
    auto sheet = BitmapData::create(64, 32, true, 0);
    drawArrow(*sheet, 0, 0xFF3080E0);
    drawArrow(*sheet, 32, 0xFFE04030);
    image->set_spriteSheet(assets::SpriteSheet::fromLoadedData(*image, *sheet));
    // As at the end of a load: the class's first geometry lays out the animation frames too.
    spin->updateGeometry();
    auto s = place(spin, 184, 56);
    ASSERT_TRUE(s->get_image()->selectAnimation(std::string("spin"), 0, true, nullptr));
    s->get_image()->get_currentAnimation()->set_running(true);
    s->think(0.02);
    s->think(0.02);
    ASSERT_NE(s->get_image()->get_currentAnimation(), nullptr);
    EXPECT_EQ(s->get_image()->get_currentAnimation()->get_currentFrame(), 1);
    // Its tile shows a rectangle of the class image's own tile set.
    EXPECT_EQ(s->tile->tileset(), spin->get_image()->tileset);
    map->addTile(s->tile);

    auto bg = platform::display::Sprite::create();
    bg->graphics()->beginFill(0x202830);
    bg->graphics()->drawRect(0, 0, GW, GH);
    stage->addChild(bg);
    stage->addChild(map);
    stage->setStageSize(GW, GH);
    testsupport::expectGolden(renderer, *stage, GW, GH, std::string(QUARVEL_FIXTURES) + "/core/entities.png",
                              {3, 200, 64});
}

} // namespace
