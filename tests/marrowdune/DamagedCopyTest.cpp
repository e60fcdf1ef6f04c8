// A damaged copy of the packaged tree still starts and plays: each fault gives one clear log line, and the rest
// of the class and level that hold it keep working.

#include "MarrowduneFixture.h"
#include "assets/Image.h"
#include "packager/PackageNames.h"
#include "support/LogCapture.h"

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class DamagedCopy : public marrowdune::Play {
protected:
    void SetUp() override
    {
        Play::SetUp();
        copy = store / "tree";
        fs::create_directories(copy);
        for (const char* part : {"assets", "manifest"})
            fs::copy(fs::path(QUARVEL_PACKAGE_DIR) / part, copy / part, fs::copy_options::recursive);
        platform::assets::Assets::setRootPath(copy.string() + "/");
        // The copies' names, with the packaged configuration, as the program looks them up.
        app::Config::create()->load();
    }

    std::string read(const std::string& id) const
    {
        std::ifstream in(copy / id, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& id, const std::string& text) const
    {
        std::ofstream(copy / id, std::ios::binary | std::ios::trunc) << text;
    }
    // Replaces the first `from` in a packaged file by `to`.
    void edit(const std::string& id, const std::string& from, const std::string& to) const
    {
        std::string text = read(id);
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in " << id;
        text.replace(at, from.size(), to);
        write(id, text);
    }
    static std::string graph(int classId)
    {
        return packager::PackageNames::reply("behavior", "for_entity_class", classId);
    }

    fs::path copy;
};

TEST_F(DamagedCopy, StartsAndPlaysWithOneLinePerFault)
{
    const int BONE = 111, SCARAB = 120, LIFT = 122, GHOST = 133, GUARDIAN = 137;
    // A reply that is not JSON: the scarab's animations.
    write(packager::PackageNames::reply("asset_image", "animations_for_entity_class", SCARAB), "{\"animations\": [");
    // A missing sprite sheet: the bone's.
    const std::string sheet = packager::PackageNames::sheet(4711, 1322604, BONE);
    fs::remove(copy / sheet);
    // A node of a type the program does not know: the lift's ease.
    edit(graph(LIFT), "\"behaviorType\":\"logic.logic.Ease\"", "\"behaviorType\":\"logic.logic.Nowhere\"");
    // A key of the wrong type: the ghost's step.
    edit(graph(GHOST), "\"startVal\":5", "\"startVal\":\"five\"");
    // A link to a port the node does not have: the guardian's.
    edit(graph(GUARDIAN), "i1\"", "i9\"");

    testsupport::LogCapture logs;
    start();
    ASSERT_EQ(levelName(), "Dune Road");
    frames(10);
    EXPECT_EQ(entitiesOf("Bone").size(), 8u) << "the bones are placed without their sheet";
    switchTo("Ribcage Hollow");
    EXPECT_TRUE(one("Scarab")) << "the scarab is placed without its animations";
    auto lift = one("Lift");
    ASSERT_TRUE(lift);
    switchTo("The Marrow Throne");
    auto ghost = one("Ghost");
    ASSERT_TRUE(ghost);
    EXPECT_TRUE(one("Guardian"));

    EXPECT_EQ(logs.count("is not valid JSON"), 1u);
    EXPECT_EQ(logs.count("unknown behavior type \"logic.logic.Nowhere\""), 1u);
    EXPECT_EQ(logs.count("unable to deserialize property:startVal"), 1u);
    // The guardian's bad link is named by its port; the links of the lift's unknown node are dropped with it.
    EXPECT_EQ(logs.count("ERROR: missing cache entry for input id:"), 5u);
    EXPECT_EQ(logs.count("i9 -> "), 1u);
    EXPECT_GE(logs.count(sheet.substr(7, 32)), 1u) << "the missing sheet is named";

    // The rest of the ghost's graph runs: its step reads as 0, so it stops bobbing, but it still glows half seen.
    frames(30);
    ASSERT_TRUE(ghost->get_image());
    EXPECT_NEAR(ghost->get_image()->alpha(), 0.6, 0.01);
}

} // namespace
