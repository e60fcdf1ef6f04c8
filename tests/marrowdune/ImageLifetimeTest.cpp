// What the game's pictures leave behind: a level change releases the images of the entities it took down (the
// Keeper, carried to every level, keeps its own), and the unload of the game releases every class's image and
// every placed entity's image. The image's cleanup only logs, once per class, at the unload.

#include "MarrowduneFixture.h"
#include "assets/Image.h"
#include "support/LogCapture.h"

namespace {

using marrowdune::Play;
using WeakImages = std::vector<std::weak_ptr<assets::Image>>;

class ImageLifetime : public Play {
protected:
    WeakImages entityImages() const
    {
        WeakImages out;
        for (const auto* map : {&level()->entities, &level()->bgEntities, &level()->uiEntities})
            for (const auto& [key, entity] : *map)
                if (auto image = entity->get_image()) out.push_back(image);
        return out;
    }
    WeakImages classImages() const
    {
        WeakImages out;
        const auto& library = world()->library;
        for (const auto* set : {&library.objects, &library.bgObjects, &library.uiObjects})
            for (const auto& [id, entityClass] : *set)
                if (auto image = entityClass->get_image()) out.push_back(image);
        return out;
    }
    // The entities whose images are still alive, by their class names.
    static std::vector<std::string> aliveOwners(const WeakImages& images)
    {
        std::vector<std::string> out;
        for (const auto& weak : images)
            if (auto image = weak.lock())
                out.push_back(image->entity && image->entity->get_entityClass()
                                  ? image->entity->get_entityClass()->get_name()
                                  : std::string("<no entity>"));
        return out;
    }
    static size_t alive(const WeakImages& images)
    {
        size_t n = 0;
        for (const auto& weak : images) n += !weak.expired();
        return n;
    }
};

TEST_F(ImageLifetime, LevelChangesAndTheUnloadReleaseThePictures)
{
    testsupport::LogCapture logs;
    start();
    frames(10);
    const WeakImages dunes = entityImages();
    const WeakImages classes = classImages();
    ASSERT_GT(dunes.size(), 100u);
    ASSERT_EQ(classes.size(), 35u);

    switchTo("Ribcage Hollow");
    frames(5);
    EXPECT_EQ(aliveOwners(dunes), std::vector<std::string>{"Keeper"}) << "only the carried Keeper keeps its image";
    EXPECT_EQ(logs.count("IMAGE CLEANUP MISSING!!"), 0u) << "a level change cleans no class up";
    const WeakImages hollow = entityImages();

    world()->unload();
    frames(2);
    EXPECT_EQ(alive(classes), 0u);
    EXPECT_EQ(aliveOwners(hollow), std::vector<std::string>{});
    EXPECT_EQ(logs.count("IMAGE CLEANUP MISSING!!"), classes.size()) << "one line per class cleaned up";
}

} // namespace
