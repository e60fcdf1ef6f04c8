// The tile render surface: set and layer containers, sprite mode and its layer sprites, the view mask and
// resizing, and its refusals after cleanup.

#include "app/Builder.h"
#include "components/SimpleSprite.h"
#include "platform/display/Graphics.h"
#include "render/SurfaceFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using game::ILevel;
using leveltest::FixtureParticle;
using leveltest::SurfaceFixture;

namespace {

// Names the suite. googletest builds a new fixture object per test, so SetUp() gives each one its
// own level and surface, while a static such as app::Builder::scaleMode carries over.
class TileSurface : public SurfaceFixture { };

TEST_F(TileSurface, ContainersAreMadeOnDemandAndStay)
{
    auto& cls = makeClass(4);
    auto e = place(cls, ILevel::MAP_FG);
    // Game layers count from 1 and containers from 0, so layer 4 is child 3. Inserting there also
    // makes the empty containers 0 to 2, which keeps index and layer in step.
    ASSERT_EQ(surface->fgLayer->numTiles(), 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(child(*surface->fgLayer, i).numTiles(), 0) << i;
    ASSERT_EQ(child(*surface->fgLayer, 3).numTiles(), 1);
    EXPECT_EQ(child(*surface->fgLayer, 3).getTileAt(0), e->tile);
    EXPECT_EQ(surface->bgLayer->numTiles(), 0);
    // The class geometry was made once, and the tile shows the class's frame from the first frame on.
    EXPECT_EQ(cls.geometryUpdates, 1);
    EXPECT_EQ(e->tile->id(), cls.rectangleIndex);
    EXPECT_EQ(e->preRenders, 1);

    surface->remove(*e, ILevel::MAP_FG, false);
    EXPECT_EQ(e->tile->parent(), nullptr);
    // Taking out the only tile leaves its layer container standing, so the indices of the layers
    // do not shift.
    EXPECT_EQ(surface->fgLayer->numTiles(), 4);

    // Later tiles of a layer go on top.
    auto a = place(cls, ILevel::MAP_FG);
    auto b = place(cls, ILevel::MAP_FG);
    // The first tile is gone by now, so a took index 0 and b index 1.
    EXPECT_EQ(child(*surface->fgLayer, 3).getTileAt(1), b->tile);
    // The set containers are the tile map's children 0, 1, 2.
    EXPECT_EQ(surface->tilemap->getTileAt(0), surface->bgLayer);
    EXPECT_EQ(surface->tilemap->getTileAt(1), surface->fgLayer);
    EXPECT_EQ(surface->tilemap->getTileAt(2), surface->uiLayer);
}

TEST_F(TileSurface, GameLayerBelowOneIsDrawnInTheFirst)
{
    testsupport::LogCapture log;
    auto& cls = makeClass(0);
    // The capture has to exist before makeClass(), because the message is written while the class
    // is made, not on insertion. The id is 1 since the fixture numbers its classes from 1.
    EXPECT_TRUE(log.contains("game layer 0 of class 1 read as 1"));
    auto e = place(cls, ILevel::MAP_FG);
    ASSERT_EQ(surface->fgLayer->numTiles(), 1);
    EXPECT_EQ(child(*surface->fgLayer, 0).getTileAt(0), e->tile);
    EXPECT_EQ(e->buckets[0], 0);
}

TEST_F(TileSurface, BackgroundDirtyFlagRules)
{
    auto& cls = makeClass(1);
    surface->repeatBG = true;
    // A failed ASSERT in a lambda leaves only the lambda, so the test goes on after it. Each use
    // resets the flag, so the next check sees only what happened since.
    auto clean = [&] {
        surface->render();
        ASSERT_FALSE(surface->isBgDirty());
    };
    // A new surface starts dirty, before anything is placed on it.
    EXPECT_TRUE(surface->isBgDirty());
    clean();
    auto fg = place(cls, ILevel::MAP_FG);
    auto ui = place(cls, ILevel::MAP_UI);
    // Both insertions happened on a clean flag, so this shows that neither the foreground nor the
    // UI set raises it.
    EXPECT_FALSE(surface->isBgDirty());
    auto bg = place(cls, ILevel::MAP_BG);
    EXPECT_TRUE(surface->isBgDirty());
    clean();
    surface->remove(*fg, ILevel::MAP_FG, false);
    surface->remove(*ui, ILevel::MAP_UI, false);
    EXPECT_FALSE(surface->isBgDirty());
    surface->remove(*bg, ILevel::MAP_BG, false);
    EXPECT_TRUE(surface->isBgDirty());
    clean();
    // Removal in sprite mode leaves it alone.
    auto bg2 = place(cls, ILevel::MAP_BG);
    // Inserting bg2 raised the flag, so it is cleared first; otherwise the check below could not
    // show that the removal left it alone.
    clean();
    surface->set_spriteMode(true);
    surface->remove(*bg2, ILevel::MAP_BG, false);
    EXPECT_FALSE(surface->isBgDirty());
    surface->set_spriteMode(false);
    surface->resize();
    EXPECT_TRUE(surface->isBgDirty());
    clean();
    surface->bgDirty();
    EXPECT_TRUE(surface->isBgDirty());
    // Besides raising the flag, bgDirty() has to leave bgRepeatLayers without a value.
    EXPECT_FALSE(surface->bgRepeatLayers.has_value());
}

TEST_F(TileSurface, LayerSpritesStayInAscendingOrder)
{
    surface->set_spriteMode(true);
    // The layers arrive out of order, 1, 4, 2, 6, so a surface that merely appended its sprites
    // would give 0, 3, 1, 5 and fail.
    place(makeClass(1), ILevel::MAP_FG);
    place(makeClass(4), ILevel::MAP_FG);
    place(makeClass(2), ILevel::MAP_FG);
    place(makeClass(6), ILevel::MAP_FG);
    place(makeClass(3), ILevel::MAP_BG);
    auto names = [](platform::display::Sprite& layer) {
        std::vector<std::string> out;
        for (int i = 0; i < layer.numChildren(); ++i) out.push_back(layer.getChildAt(i)->name());
        return out;
    };
    // A sprite is named after its layer minus one. Unlike tile containers, gaps are not filled:
    // nothing was placed on foreground layers 3 and 5, so "2" and "4" are absent. Index 0 of
    // spriteLayers is the background set, 1 the foreground and 2 the UI.
    EXPECT_EQ(names(*surface->spriteLayers[1]), (std::vector<std::string>{"0", "1", "3", "5"}));
    EXPECT_EQ(names(*surface->spriteLayers[0]), (std::vector<std::string>{"2"}));
    EXPECT_EQ(surface->spriteLayers[2]->numChildren(), 0);

    // Built from the maps when sprite mode starts: the same order.
    surface->set_spriteMode(false);
    surface->set_spriteMode(true);
    EXPECT_EQ(names(*surface->spriteLayers[1]), (std::vector<std::string>{"0", "1", "3", "5"}));
}

TEST_F(TileSurface, ParticlesGetNoWrapperAndUiEntitiesStayOutOfTheHash)
{
    auto& cls = makeClass(2);
    auto particleEntity = make(cls);
    FixtureParticle particle;
    // The particle must be set before the insertion, which decides about the wrapper; that is why
    // make() is used here and not place().
    particleEntity->particle = &particle;
    surface->insert(*particleEntity, ILevel::MAP_FG, false);
    // Layer 2 is filed under key 1. Its layer sprite is made even for a particle, but stays empty.
    EXPECT_EQ(surface->fgObjects.count(1), 1u);
    EXPECT_EQ(particleEntity->imageWrapper, nullptr);
    EXPECT_EQ(surface->fgObjects.at(1)->numChildren(), 0);

    auto ui = place(cls, ILevel::MAP_UI);
    // A count of 0 after insertion means the entity entered no bucket of the spatial hash, though
    // its tile still goes into a UI container.
    EXPECT_EQ(ui->bucketCount, 0);
    EXPECT_EQ(child(*surface->uiLayer, 1).getTileAt(0), ui->tile);
    surface->remove(*ui, ILevel::MAP_UI, false);
    // Looks through the whole hash after the removal. A bucket's layer slots can be null, hence
    // the test before has().
    for (const auto& [key, bucket] : surface->sceneGraph.graph) {
        for (const auto& layer : bucket.layers) {
            if (layer) {
                EXPECT_FALSE(layer->has(*ui));
            }
        }
    }
    // Tile-only entities get neither a layer sprite nor a wrapper.
    auto attached = place(makeClass(5), ILevel::MAP_FG, 0, 0, true);
    // Layer 5 would have been filed under key 4.
    EXPECT_EQ(surface->fgObjects.count(4), 0u);
    EXPECT_EQ(attached->imageWrapper, nullptr);
}

TEST_F(TileSurface, ModeSwitchesSwapTheTileMapForTheSpriteSurface)
{
    auto& cls = makeClass(1);
    auto e = place(cls, ILevel::MAP_FG, 40, 50);
    // The wrapper is made on insertion even in tile mode and already holds the entity's image.
    ASSERT_NE(e->imageWrapper, nullptr);
    EXPECT_EQ(e->image->parent(), e->imageWrapper.get());
    EXPECT_EQ(surface->getChildAt(0), surface->bgCanvas);
    EXPECT_EQ(surface->getChildAt(1), surface->tilemap);

    EXPECT_TRUE(surface->set_spriteMode(true));
    // The tile map and the sprite surface take turns: entering sprite mode detaches the first and
    // makes the second, and leaving it below undoes both.
    EXPECT_EQ(surface->tilemap->parent(), nullptr);
    ASSERT_NE(surface->spriteSurface, nullptr);
    EXPECT_EQ(surface->spriteSurface->parent(), surface.get());
    EXPECT_EQ(surface->fgObjects.at(0)->parent(), surface->spriteLayers[1].get());
    EXPECT_EQ(e->imageWrapper->parent(), surface->fgObjects.at(0).get());
    EXPECT_EQ(e->image->x(), 40);

    // The same value again rebuilds nothing.
    auto built = surface->spriteSurface;
    EXPECT_TRUE(surface->set_spriteMode(true));
    EXPECT_EQ(surface->spriteSurface, built);

    // Removal in sprite mode frees the image and drops the wrapper; a new insertion makes a new one.
    auto oldWrapper = e->imageWrapper;
    surface->remove(*e, ILevel::MAP_FG, false);
    EXPECT_EQ(e->imageWrapper, nullptr);
    EXPECT_EQ(e->image->parent(), nullptr);
    EXPECT_EQ(surface->fgObjects.at(0)->numChildren(), 0);
    surface->insert(*e, ILevel::MAP_FG, false);
    ASSERT_NE(e->imageWrapper, nullptr);
    EXPECT_NE(e->imageWrapper, oldWrapper);

    surface->set_repeatBG(true);
    // The setter returns the mode now set, so false is the value and not a failure. With repeatBG
    // on, the background tile layer is hidden after the return to tiles.
    EXPECT_FALSE(surface->set_spriteMode(false));
    EXPECT_EQ(surface->spriteSurface, nullptr);
    EXPECT_EQ(surface->tilemap->parent(), surface.get());
    EXPECT_FALSE(surface->bgLayer->visible());
    // The sprite layers outlive sprite mode for the editor.
    EXPECT_EQ(surface->get_spriteLayers().size(), 3u);
}

TEST_F(TileSurface, RemovalDuringPlayTakesTheWrapperOffItsLayerSprite)
{
    auto& cls = makeClass(1);
    auto kept = place(cls, ILevel::MAP_FG);
    auto gone = place(cls, ILevel::MAP_FG);
    auto wrapper = gone->imageWrapper;
    // Removed in play and not brought back: the editor must not show it.
    surface->remove(*gone, ILevel::MAP_FG, false);
    // In tile mode a removal only detaches the wrapper and the entity keeps it, whereas in sprite
    // mode the entity loses it.
    EXPECT_EQ(gone->imageWrapper, wrapper);
    EXPECT_EQ(wrapper->parent(), nullptr);
    surface->set_spriteMode(true);
    auto& layerSprite = *surface->fgObjects.at(0);
    ASSERT_EQ(layerSprite.numChildren(), 1);
    EXPECT_EQ(layerSprite.getChildAt(0), kept->imageWrapper);

    // Brought back, it reuses its wrapper.
    surface->set_spriteMode(false);
    surface->insert(*gone, ILevel::MAP_FG, false);
    EXPECT_EQ(gone->imageWrapper, wrapper);
    EXPECT_EQ(wrapper->parent(), &layerSprite);
    EXPECT_EQ(gone->image->parent(), wrapper.get());
}

TEST_F(TileSurface, MaskIsTheViewRectangleOnTop)
{
    place(makeClass(1), ILevel::MAP_FG);
    surface->setMaskEnabled(true);
    ASSERT_NE(surface->bgMask, nullptr);
    EXPECT_EQ(surface->mask(), surface->bgMask);
    EXPECT_EQ(surface->getChildAt(surface->numChildren() - 1), surface->bgMask);
    EXPECT_EQ(surface->bgMask->graphics()->bounds(), platform::geom::Rectangle(0, 0, 960, 640));

    auto shape = surface->bgMask;
    surface->setMaskEnabled(false);
    EXPECT_EQ(surface->mask(), nullptr);
    EXPECT_EQ(shape->parent(), nullptr);
    EXPECT_EQ(surface->bgMask, shape);
    // Enabling again replaces the shape and keeps a single one on the surface.
    surface->setMaskEnabled(true);
    surface->setMaskEnabled(true);
    // The first shape is counted even if it is no longer a mask, so leaving it on the surface
    // beside its successor would give 2.
    int masks = 0;
    for (int i = 0; i < surface->numChildren(); ++i)
        if (surface->getChildAt(i)->isMask() || surface->getChildAt(i) == shape) ++masks;
    EXPECT_EQ(masks, 1);
}

TEST_F(TileSurface, ExpandViewCentresTheDesignSizeInTheView)
{
    // The scale mode is static, so it is saved here and put back below; otherwise later tests
    // would run with ExpandView.
    const auto mode = app::Builder::scaleMode;
    app::Builder::scaleMode = app::ScaleMode::ExpandView;
    world.viewWidth = 1200;
    world.viewHeight = 800;
    surface->resize();
    // The margins are half the spare room: (1200 - 960) / 2 = 120 and (800 - 640) / 2 = 80. The
    // map itself keeps the design size.
    EXPECT_EQ(surface->tilemap->x(), 120);
    EXPECT_EQ(surface->tilemap->y(), 80);
    EXPECT_EQ(surface->tilemap->mapWidth(), 960);
    EXPECT_EQ(surface->tilemap->mapHeight(), 640);
    EXPECT_EQ(surface->viewRect, platform::geom::Rectangle(0, 0, 960, 640));
    app::Builder::scaleMode = mode;

    // Otherwise the view size of the game.
    surface->resize();
    EXPECT_EQ(surface->tilemap->mapWidth(), 1200);
    EXPECT_EQ(surface->viewRect, platform::geom::Rectangle(0, 0, 1200, 800));
}

TEST_F(TileSurface, SurfaceSitsAtTheBackgroundOffsetInTileMode)
{
    level.bgLayer->setX(-30);
    level.bgLayer->setY(12);
    surface->resize();
    // The offset of the level's background layer is taken over by resize(). Entering sprite mode
    // puts the surface back to 0, 0 without a further resize().
    EXPECT_EQ(surface->x(), -30);
    EXPECT_EQ(surface->y(), 12);
    surface->set_spriteMode(true);
    EXPECT_EQ(surface->x(), 0);
    EXPECT_EQ(surface->y(), 0);
}

TEST_F(TileSurface, AfterCleanupInsertionsAndRemovalsAreRefused)
{
    auto& cls = makeClass(1);
    auto e = place(cls, ILevel::MAP_FG);
    testsupport::LogCapture log;
    surface->cleanup();
    EXPECT_TRUE(log.hasMessage("clean TileRenderSurface"));
    EXPECT_EQ(surface->tilemap->parent(), nullptr);
    EXPECT_TRUE(surface->fgObjects.empty());

    auto late = make(cls);
    surface->insert(*late, ILevel::MAP_FG, false);
    surface->remove(*e, ILevel::MAP_FG, false);
    EXPECT_TRUE(log.contains("render surface is cleaned up, cannot insert [Entity Object 2]"));
    EXPECT_TRUE(log.contains("render surface is cleaned up, cannot remove [Entity Object 1]"));
    // The refused insertion had no partial effect: the tile has no parent and the entity is in no
    // bucket.
    EXPECT_EQ(late->tile->parent(), nullptr);
    EXPECT_EQ(late->bucketCount, 0);
    // The count dates from the insertion before cleanup. Neither cleanup() nor the refused removal
    // resets it.
    EXPECT_EQ(e->bucketCount, 1);

    log.clear();
    surface->cleanup();
    // A second cleanup() is allowed and logs its one message again, nothing more.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.hasMessage("clean TileRenderSurface"));
    EXPECT_EQ(surface->getRectangleIndex(1, 2, 3, 4), -1);
}

} // namespace
