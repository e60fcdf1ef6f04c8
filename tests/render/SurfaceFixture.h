#pragma once
// A world with one level and its render surface, and makers of classes and entities on it.

#include "render/LevelFixtures.h"
#include "render/TileRenderSurface.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace leveltest {

class SurfaceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.level = &level;
        surface = render::TileRenderSurface::create();
    }

    // A new surface over an empty level, for the next case of a table.
    void fresh()
    {
        level.bgEntities.clear();
        level.uiEntities.clear();
        level.bgLayer->setX(0);
        level.bgLayer->setY(0);
        entities.clear();
        surface = render::TileRenderSurface::create();
    }

    FixtureClass& makeClass(int layer, int w = 32, int h = 32, uint32_t argb = 0xFF3060C0)
    {
        classes.push_back(std::make_unique<FixtureClass>(int(classes.size()) + 1, solidImage(w, h, argb), layer));
        return *classes.back();
    }
    std::shared_ptr<FixtureEntity> make(FixtureClass& cls, double x = 0, double y = 0)
    {
        auto e = std::make_shared<FixtureEntity>(int(entities.size()) + 1, &cls, x, y);
        entities.push_back(e);
        return e;
    }
    // Inserts into the surface and, for the background and UI sets, into the level's map of that set.
    std::shared_ptr<FixtureEntity> place(FixtureClass& cls, int mapType, double x = 0, double y = 0,
                                         bool tileOnly = false)
    {
        auto e = make(cls, x, y);
        if (mapType == game::ILevel::MAP_BG) level.bgEntities.set(e->name, e);
        if (mapType == game::ILevel::MAP_UI) level.uiEntities.set(e->name, e);
        surface->insert(*e, mapType, tileOnly);
        return e;
    }
    void unplace(const std::shared_ptr<FixtureEntity>& e, int mapType)
    {
        surface->remove(*e, mapType, false);
        level.bgEntities.remove(e->name);
        level.uiEntities.remove(e->name);
    }
    platform::display::TileContainer& child(platform::display::TileContainer& set, int index)
    {
        return *set.getTileAt(index)->asContainer();
    }

    FixtureWorld world{960, 640};
    FixtureLevel level;
    std::vector<std::unique_ptr<FixtureClass>> classes;
    std::vector<std::shared_ptr<FixtureEntity>> entities;
    std::shared_ptr<render::TileRenderSurface> surface;
};

} // namespace leveltest
