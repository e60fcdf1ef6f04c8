// Small bitmaps share atlas textures: many pictures draw in one call, in painter's order, and every placement
// shows exactly the pixels a texture of the picture's own would give.
#include "RenderFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/TextureCache.h"
#include "platform/display/Tile.h"
#include "platform/display/Tilemap.h"
#include "platform/display/Tileset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform::display;
using platform::geom::Rectangle;

namespace {

class TextureAtlasTest : public rendertest::RenderFixture { };

// Each channel moves with c, so different indices give different opaque colours. The index has to
// stay within 0 to 19: at 19 the channels are 239, 49 and 247, but at 20 blue would be 260 and
// spill into the green byte.
uint32_t pictureColour(int c)
{
    return 0xFF000000u | uint32_t(30 + c * 11) << 16 | uint32_t(220 - c * 9) << 8 | uint32_t(c * 13);
}

// The expected picture is built beside the map by plain overwriting: a later tile replaces what an
// earlier one left, which is painter's order for opaque tiles.
TEST_F(TextureAtlasTest, TilesOfManySmallPicturesDrawInOneCallInPaintersOrder)
{
    constexpr int PICTURES = 20;
    constexpr int TILE = 4;
    std::vector<TilesetPtr> sets;
    for (int c = 0; c < PICTURES; ++c)
        sets.push_back(
            Tileset::create(BitmapData::create(TILE, TILE, true, pictureColour(c)), {Rectangle(0, 0, TILE, TILE)}));
    auto map = Tilemap::create(W, H);
    // Overlapping tiles whose pictures alternate: each covers half of the one before it.
    std::vector<uint32_t> expected(size_t(W * H), 0xFF000000u);
    for (int i = 0; i < 600; ++i) {
        // Each tile steps 2 pixels right, half its width, and the row drops 2 pixels after every
        // 30 tiles. The modulo keeps the whole tile inside the frame, so the writes into expected
        // stay in bounds.
        int x = (i * 2) % (W - TILE), y = (i / 30) * 2 % (H - TILE);
        auto tile = Tile::create(0, x, y);
        // The map was created without a tileset, so each tile brings its own, and id 0 is the
        // single rectangle in it.
        tile->setTileset(sets[size_t(i % PICTURES)]);
        map->addTile(tile);
        for (int ty = y; ty < y + TILE; ++ty)
            for (int tx = x; tx < x + TILE; ++tx) expected[size_t(ty * W + tx)] = pictureColour(i % PICTURES);
    }
    stage->addChild(map);
    renderer.resetStats();
    auto f = frame();
    // Neighbouring tiles never use the same picture, so one call is possible only when all 20
    // pictures sit in one texture. Sorting the tiles by picture would break the overlaps checked
    // below.
    EXPECT_EQ(renderer.stats().drawCalls, 1u);
    EXPECT_EQ(renderer.stats().quads, 600u);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) ASSERT_EQ(pixel(f, x, y), expected[size_t(y * W + x)]) << x << "," << y;
}

// A 6 x 5 picture of distinct colours with a half-transparent corner.
BitmapDataPtr patterned()
{
    auto data = BitmapData::create(6, 5, true, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            data->setPixel32(x, y, 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 50) << 8 | 99);
    // The one translucent pixel makes blending part of the comparison, not just the choice of
    // texel.
    data->setPixel32(5, 4, 0x80FF0000u);
    return data;
}

struct Placement {
    std::string name;
    double x, y, scaleX, scaleY, rotation;
    bool smoothing;
};

// Each placement is drawn as a bitmap and as a pair of tiles, once by a renderer that may use the
// atlas and once by the reference, and the two readbacks must match exactly, without tolerance.
TEST_F(TextureAtlasTest, EveryPlacementShowsWhatAnOwnTextureShows)
{
    const Placement placements[] = {
        {"whole pixels", 3, 4, 1, 1, 0, false},
        {"half pixel across", 3.5, 4, 1, 1, 0, false},
        {"half pixel down", 3, 4.5, 1, 1, 0, false},
        {"half pixel both ways, smoothing asked", 20.5, 7.5, 1, 1, 0, true},
        {"quarter pixels", 3.25, 4.75, 1, 1, 0, false},
        {"mirrored on a half pixel", 30.5, 4, -1, 1, 0, false},
        {"flipped", 30, 14, 1, -1, 0, false},
        {"half size", 5, 5, 0.5, 0.5, 0, false},
        {"double size on a half pixel", 2.5, 3, 2, 2, 0, false},
        {"quarter turn", 20, 5, 1, 1, 90, false},
        {"turned and smoothed", 30, 20, 1.5, 1.5, 30, true},
        {"enlarged and smoothed", 10, 20, 3.3, 2.7, 0, true},
    };
    // A limit this low leaves no room for atlas pages: the reference draws from the picture's own texture.
    Renderer reference;
    reference.setMaxTextureSize(8);
    auto data = patterned();
    // The second rectangle lies inside the picture, so its tile has other picture pixels on all
    // four sides, while the first tile ends at the picture's own edges.
    auto set = Tileset::create(data, {Rectangle(0, 0, 6, 5), Rectangle(1, 1, 4, 3)});
    for (const auto& p : placements) {
        for (int asTile = 0; asTile < 2; ++asTile) {
            auto scene = Stage::create(W, H);
            scene->setColor(0x000000);
            if (asTile) {
                auto map = Tilemap::create(W, H, set, p.smoothing);
                for (int id = 0; id < 2; ++id) {
                    // The second tile stands 9 pixels right of the first. At double size the first
                    // is 12 wide and they overlap, in the same way for both renderers.
                    auto tile = Tile::create(id, p.x + id * 9, p.y, p.scaleX, p.scaleY, p.rotation);
                    map->addTile(tile);
                }
                scene->addChild(map);
            } else {
                auto bmp = Bitmap::create(data);
                bmp->setSmoothing(p.smoothing);
                bmp->setX(p.x);
                bmp->setY(p.y);
                bmp->setScaleX(p.scaleX);
                bmp->setScaleY(p.scaleY);
                bmp->setRotation(p.rotation);
                scene->addChild(bmp);
            }
            // A new renderer for each scene starts without textures from earlier placements, while
            // the reference is kept for all of them.
            Renderer atlas;
            ASSERT_TRUE(atlas.renderStage(*scene, W, H));
            auto got = atlas.readPixels(0, 0, W, H);
            // Drawing clears the stage's dirty flag, so it is set again before the second renderer
            // draws the same scene.
            scene->invalidate();
            ASSERT_TRUE(reference.renderStage(*scene, W, H));
            auto want = reference.readPixels(0, 0, W, H);
            int differing = 0;
            for (size_t i = 0; i < got.size(); ++i) differing += got[i] != want[i];
            EXPECT_EQ(differing, 0) << p.name << (asTile ? " (tile)" : " (bitmap)");
        }
    }
}

TEST_F(TextureAtlasTest, PicturesMadeAfterOthersWereReleasedShowTheirOwnPixels)
{
    // Rounds of 40 pictures, each round released before the next is drawn: their atlas room is reused.
    for (int round = 0; round < 3; ++round) {
        std::vector<BitmapPtr> shown;
        for (int i = 0; i < 40; ++i) {
            // The colours shift by 7 each round, so place 0 shows colours 0, 7 and 14. Pixels left
            // over from an earlier round would therefore give a wrong colour.
            auto bmp = Bitmap::create(BitmapData::create(5, 5, true, pictureColour((i + round * 7) % 20)));
            bmp->setX((i % 10) * 6);
            bmp->setY((i / 10) * 6);
            stage->addChild(bmp);
            shown.push_back(bmp);
        }
        auto f = frame();
        // The offset of 2 samples the centre of each 5 x 5 picture; the pitch of 6 keeps
        // neighbours one pixel apart.
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(pixel(f, (i % 10) * 6 + 2, (i / 10) * 6 + 2), pictureColour((i + round * 7) % 20))
                << "round " << round << ", picture " << i;
        // The stage lets go here and the vector at the end of the round, so the pictures are
        // released before the next round's frame.
        for (auto& bmp : shown) stage->removeChild(bmp);
    }
}

// The cache's own bookkeeping, in a current GL context.
class TextureCacheTest : public rendertest::RenderFixture { };

TEST_F(TextureCacheTest, AtlasPagesFillAreGivenBackAndOverflowIntoOwnTextures)
{
    TextureCache cache;
    std::vector<uint32_t> pixels(60 * 60, 0xFF336699u);
    // 62 x 62 slots with their gutters: 16 x 16 fit a page.
    std::vector<std::shared_ptr<int>> owners;
    // With 256 slots to a page, 300 pictures fill the first and put 44 on a second. The owners
    // stay in the vector, which keeps their addresses, used as keys, distinct.
    for (int i = 0; i < 300; ++i) {
        owners.push_back(std::make_shared<int>(i));
        auto& e = cache.store(owners.back().get(), 1, pixels.data(), 60, 60, 60, false, 1, 1, owners.back());
        ASSERT_GE(e.page, 0) << i;
    }
    EXPECT_EQ(cache.atlasPages(), 2);

    // Owners gone: their room comes back.
    owners.clear();
    // The room is reclaimed at the end of a frame, so the owners must be gone before this call for
    // the counts to reach zero.
    cache.endFrame();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.atlasPages(), 0);

    // Beyond the last page the pictures get textures of their own.
    for (int i = 0; i < 256 * TextureCache::ATLAS_PAGES_MAX + 3; ++i) {
        owners.push_back(std::make_shared<int>(i));
        cache.store(owners.back().get(), 1, pixels.data(), 60, 60, 60, false, 1, 1, owners.back());
    }
    EXPECT_EQ(cache.atlasPages(), TextureCache::ATLAS_PAGES_MAX);
    auto* last = cache.find(owners.back().get(), 1, 1, 1, owners.back());
    ASSERT_NE(last, nullptr);
    // A page of -1 marks an entry outside the atlas; its single piece then names a texture of its
    // own.
    EXPECT_EQ(last->page, -1);
    ASSERT_EQ(last->pieces.size(), 1u);
    EXPECT_NE(last->pieces[0].textureId, 0u);

    // Premultiplied rasters and pictures beyond the size limit never enter the atlas.
    int raster = 0, big = 0;
    std::vector<uint32_t> large(300 * 10, 0xFF000000u);
    EXPECT_EQ(cache.store(&raster, 1, pixels.data(), 60, 60, 60, true).page, -1);
    EXPECT_EQ(cache.store(&big, 1, large.data(), 300, 10, 300, false).page, -1);
}

} // namespace
