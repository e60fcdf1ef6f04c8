#include "entry/FuzzEntries.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Every seed of the fuzz programs goes through the entry its program calls: nothing may crash, leak or break the
// save-and-reload check; the seeds whose content is known read into what a user would see.

namespace {

namespace fs = std::filesystem;

fs::path repositoryRoot()
{
    return fs::path(QUARVEL_FIXTURES).parent_path().parent_path();
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The files of a corpus folder by name (sorted, so a failure names the same file every run).
std::map<std::string, std::string> corpus(const std::string& name)
{
    std::map<std::string, std::string> files;
    fs::path folder = repositoryRoot() / "fuzz" / "corpus" / name;
    if (!fs::is_directory(folder)) return files;
    for (const auto& file : fs::directory_iterator(folder))
        if (file.is_regular_file()) files[file.path().filename().string()] = readFile(file.path());
    return files;
}

class CorpusReplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fuzzentry::ensureSetting(false); }
    static void TearDownTestSuite() { fuzzentry::releaseSetting(); }
};

} // namespace

TEST_F(CorpusReplay, BehaviorSeedsReadWriteAndReadBack)
{
    auto seeds = corpus("behavior");
    // The game's own graphs seed the corpus as well (the fuzz run copies them in beside these).
    fs::path classes = repositoryRoot() / "games" / "marrowdune" / "classes";
    if (fs::is_directory(classes))
        for (const auto& folder : fs::directory_iterator(classes))
            if (fs::path graph = folder.path() / "behavior.json"; fs::is_regular_file(graph))
                seeds["marrowdune-" + folder.path().filename().string()] = readFile(graph);
    ASSERT_GE(seeds.size(), 7u);
    std::map<std::string, size_t> nodesRead;
    for (const auto& [name, text] : seeds) {
        SCOPED_TRACE(name);
        testsupport::LogCapture quiet;
        nodesRead[name] = fuzzentry::readBehavior(text);
    }
    struct Known {
        const char* seed;
        size_t nodes;
    };
    for (const Known& k : std::vector<Known>{{"timer-switch.json", 3},
                                             {"legacy-group.json", 4},
                                             {"bundle.json", 4},
                                             // Trigger, logic and HUD nodes with keys of the wrong type: each
                                             // node is still read (with its defaults), none is skipped as unknown.
                                             {"wrong-key-types.json", 12},
                                             {"wrong-shapes.json", 0},
                                             {"not-an-object.json", 0}})
        EXPECT_EQ(nodesRead[k.seed], k.nodes) << k.seed;
}

TEST_F(CorpusReplay, EntityClassSeedsRead)
{
    auto seeds = corpus("entityclass");
    ASSERT_GE(seeds.size(), 4u);
    std::map<std::string, std::string> names;
    for (const auto& [name, text] : seeds) {
        SCOPED_TRACE(name);
        testsupport::LogCapture quiet;
        names[name] = fuzzentry::readEntityClass(text);
    }
    EXPECT_EQ(names["wanderer.json"], "Wanderer");
    EXPECT_EQ(names["gate.json"], "Gate");
    EXPECT_EQ(names["ui-class.json"], "HUD");
}

TEST_F(CorpusReplay, WorldRecordSeedsRead)
{
    auto seeds = corpus("game");
    ASSERT_GE(seeds.size(), 6u);
    for (const auto& [name, text] : seeds) {
        SCOPED_TRACE(name);
        testsupport::LogCapture quiet;
        fuzzentry::readWorldRecords(text);
    }
    // A record of the known class makes one entity; records of no class or of no object make none.
    testsupport::LogCapture quiet;
    EXPECT_EQ(fuzzentry::readWorldRecords(
                  R"({"entities":[{"entity":{"id":1,"entity_class_id":11,"grid_pos_x":1,"grid_pos_y":2}},)"
                  R"({"entity":{"id":2,"entity_class_id":99,"grid_pos_x":1,"grid_pos_y":2}},null,{"entity":"x"}]})"),
              1u);
}

TEST_F(CorpusReplay, PeerMessageSeedsMoveOnlyWhatTheirSendersOwn)
{
    // The entry aborts when a message moves what its sender does not own or a sender passes the pawn cap;
    // what stays in the level is what a player would see: 2 own heroes, 2 of each peer, the crate and the rock,
    // plus the run-time pawns the seeds' spawns were allowed to make.
    auto seeds = corpus("peer");
    ASSERT_GE(seeds.size(), 10u);
    std::map<std::string, size_t> held;
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        testsupport::LogCapture quiet;
        held[name] = fuzzentry::receivePeerMessages(bytes);
    }
    for (const auto& [name, count] : held) {
        size_t expected = 8;
        if (name == "spawn-one") expected = 9;
        if (name == "spawn-flood") expected = 8 + 256;
        EXPECT_EQ(count, expected) << name;
    }
}
