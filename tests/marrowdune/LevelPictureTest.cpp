// The first frame of each level once it has loaded, against its reference picture, and what the level holds.

#include "MarrowduneFixture.h"
#include "support/GoldenImage.h"

namespace {

using marrowdune::HEIGHT;
using marrowdune::Play;
using marrowdune::WIDTH;

struct LevelShown {
    const char* level;
    const char* picture;
    const char* player;
};

TEST_F(Play, EachLevelsFirstFrame)
{
    start();
    EXPECT_TRUE(app::Builder::playOnly);
    EXPECT_EQ(app::Builder::mode, app::Builder::PLAY_MODE);
    EXPECT_EQ(world()->name(), "Marrowdune");
    EXPECT_EQ(world()->get_viewWidth(), WIDTH);
    EXPECT_EQ(world()->get_viewHeight(), HEIGHT);
    ASSERT_EQ(world()->levels.size(), 3u);
    const LevelShown levels[] = {
        {"Dune Road", "dune-road", "Wanderer"},
        {"Ribcage Hollow", "ribcage-hollow", "Hollow Wanderer"},
        {"The Marrow Throne", "the-marrow-throne", "Throne Wanderer"},
    };
    testsupport::GoldenTolerance tolerance;
    tolerance.channel = 24;
    tolerance.looseDivisor = 50;
    for (const auto& shown : levels) {
        SCOPED_TRACE(shown.level);
        if (levelName() != shown.level) switchTo(shown.level);
        ASSERT_EQ(levelName(), shown.level);
        EXPECT_TRUE(one(shown.player)) << "the level places its Wanderer";
        // The frames stepped above may have drawn this already; draw it again.
        stage->invalidate();
        testsupport::expectGolden(stage->renderer(), *stage, WIDTH, HEIGHT, reference(shown.picture), tolerance);
    }
}

} // namespace
