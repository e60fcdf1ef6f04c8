// The Save node: values saved and read across nodes and classes, one write for a repeated value, a restart in a
// child process reading the value back, two games in one run kept apart, a store that cannot be written, a
// node without a name, and storage names that stay data inside the one store file.

#include "LogicFixture.h"
#include "logic/logic/Storage.h"
#include "platform/storage/SharedObject.h"

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace logictest {
namespace {

namespace fs = std::filesystem;
using platform::storage::SharedObject;

// The tests start with a node "s" under the key "score" that feeds recorder "r", with game id 4242
// and a store folder of their own.
class SaveTest : public LogicTest {
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        // The process id keeps test programs that run at the same time out of each other's folder.
        // The removal that follows clears what an earlier run with the same id may have left.
        folder = fs::temp_directory_path() / ("quarvel-save-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        useFolder(folder.string());
        app::Builder::gameId = 4242;
        read(saveGraph("score"));
    }
    void TearDown() override
    {
        // The folder override, both caches and the game id belong to the whole program rather than
        // to this object, so they are put back here before the next test starts.
        SharedObject::setFolderOverride("");
        SharedObject::resetCache();
        logic::logic::Storage::cache().clear();
        app::Builder::gameId = 0;
        fs::remove_all(folder);
        LogicTest::TearDown();
    }
    static void useFolder(const std::string& path)
    {
        // The cache is dropped after the folder changes, so that a store loaded from the old
        // folder does not answer for the new one.
        SharedObject::setFolderOverride(path);
        SharedObject::resetCache();
    }
    // A program start: nothing of the last run is in memory.
    static void restart()
    {
        // Values are held in two places, the shared objects and the node's own cache. If either
        // stayed filled, a read could be answered from memory and would prove nothing about the
        // file.
        SharedObject::resetCache();
        logic::logic::Storage::cache().clear();
    }
    // A null key leaves storageKey out of the record altogether, which is a different case from
    // storing an empty name.
    static Value saveGraph(const Value& key, const std::string& id = "s", const std::string& rec = "r")
    {
        Value extra = Value::object();
        if (!key.is_null()) extra["storageKey"] = key;
        return graph(Value::array({node("logic.logic.Storage", id, 0, 0, extra), recorder(rec)}),
                     Value::array({link(id, 0, rec, 0)}));
    }
    static const int SAVE = 0;
    static const int READ = 1;

    fs::path folder;
};

TEST_F(SaveTest, SavedValueIsReadByAnyNodeWithTheKeyInAnyClass)
{
    auto other = makeClass(9, "Other");
    read(saveGraph("score", "s2", "r2"), other);
    auto otherEntity = place(other, 9);

    send("s", 0, READ);
    send("s", 42, SAVE);
    nodeById("s2", other)->evaluate(otherEntity, 0, READ);
    // The first read finds nothing saved and sends 0. The save then sends its own 42 on, without a
    // read being needed.
    EXPECT_EQ(got("r"), (std::vector<int>{0, 42}));
    EXPECT_EQ(got("r2"), std::vector<int>{42});
    EXPECT_EQ(nodeById("s")->get_status(), "score");
}

TEST_F(SaveTest, RepeatedValueIsWrittenOnce)
{
    testsupport::LogCapture logs;
    send("s", 42, SAVE);
    send("s", 42, SAVE);
    // The second 42 is sent on like the first but not written again; only the change to 43 causes
    // another write.
    EXPECT_EQ(logs.count("Save data:"), 1u);
    send("s", 43, SAVE);
    EXPECT_EQ(logs.count("Save data:"), 2u);
    EXPECT_TRUE(logs.contains("Save data:42"));
    EXPECT_EQ(got("r"), (std::vector<int>{42, 42, 43}));

    restart();
    send("s", 0, READ);
    EXPECT_EQ(got("r").back(), 43);
}

TEST_F(SaveTest, RestartedProgramReadsTheLastSavedValue)
{
    send("s", 77, SAVE);
    // The child begins with a copy of the parent's memory, filled caches included, which is why it
    // calls restart() before it reads.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A new run of the program: empty caches, a graph read afresh, one "read".
        restart();
        hits().clear();
        auto again = makeClass(11, "Again");
        read(saveGraph("score", "s3", "r3"), again);
        nodeById("s3", again)->evaluate(place(again, 3), 0, READ);
        // _exit leaves at once, so the child does not run TearDown and delete the folder, nor
        // report test results of its own. An exit status keeps only eight bits: 77 fits, and 255
        // stands for any other number of values than one.
        auto values = got("r3");
        ::_exit(values.size() == 1 ? values[0] : 255);
    }
    int status = 0;
    // Waiting here also keeps the folder in place until the child has finished reading.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 77);
}

TEST_F(SaveTest, TwoGamesInOneRunKeepTheirOwnValues)
{
    app::Builder::gameId = 1;
    send("s", 5, SAVE);
    // The node was built under game 4242 and is not built again, so the game id must be looked up
    // when a signal arrives. Game 2 has no score and sends 0, and back in game 1 the 5 is still
    // there.
    app::Builder::gameId = 2;
    send("s", 0, READ);
    app::Builder::gameId = 1;
    send("s", 0, READ);
    EXPECT_EQ(got("r"), (std::vector<int>{5, 0, 5}));
    EXPECT_TRUE(fs::exists(folder / "quarvel_1.json"));
}

TEST_F(SaveTest, StoreThatCannotBeWrittenIsLoggedAndTriedAgain)
{
    fs::create_directories(folder);
    // A plain file stands where a folder would be needed, so nothing can be created below it,
    // whatever rights the user has.
    std::ofstream(folder / "blocker") << "a file, not a folder";
    useFolder((folder / "blocker" / "inside").string());
    testsupport::LogCapture logs;
    send("s", 7, SAVE);
    send("s", 7, SAVE);
    // A failed write must not count as saved. The same 7 is therefore tried again, where a stored
    // value would have been skipped, and both signals still go on.
    EXPECT_EQ(logs.count("Save data:"), 2u);
    EXPECT_TRUE(logs.contains("ERROR: could not save 'score' in quarvel_4242"));
    EXPECT_EQ(got("r"), (std::vector<int>{7, 7}));
}

TEST_F(SaveTest, NodeWithoutANameSendsTheValueOnAndTouchesNoStore)
{
    for (const Value& key : {Value(nullptr), Value("")}) {
        SCOPED_TRACE(Json::stringify(key));
        cls->cleanupBehaviors();
        hits().clear();
        read(saveGraph(key));
        testsupport::LogCapture logs;
        send("s", 9, SAVE);
        send("s", 4, READ);
        // With no name to look up, even a read sends on the value it was given, here the 4.
        EXPECT_EQ(got("r"), (std::vector<int>{9, 4}));
        EXPECT_EQ(logs.count("has no storage name"), 2u);
        EXPECT_FALSE(fs::exists(folder / "quarvel_4242.json"));
    }
}

TEST_F(SaveTest, StorageNamesAreDataInTheOneStoreFile)
{
    cls->cleanupBehaviors();
    read(saveGraph("../../escape"));
    send("s", 3, SAVE);
    std::vector<std::string> files;
    for (const auto& f : fs::recursive_directory_iterator(folder)) files.push_back(f.path().filename().string());
    // The dots and slashes in the key must not turn into a path: the folder holds the one store
    // file, and the key is found in it unchanged.
    EXPECT_EQ(files, std::vector<std::string>{"quarvel_4242.json"});
    std::ifstream file(folder / "quarvel_4242.json");
    auto stored = Json::parse(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    EXPECT_EQ(stored["../../escape"], 3);
}

TEST_F(SaveTest, StoredValueThatIsNoIntReadsAsItsIntegerPart)
{
    fs::create_directories(folder);
    std::ofstream(folder / "quarvel_4242.json") << R"({"score": 12.9, "name": "7 lives", "flag": {"a": 1}})";
    // The folder is the same as before, but the call drops the cached store so that the file
    // written by hand is the one read.
    useFolder(folder.string());
    send("s", 0, READ);
    for (const char* key : {"name", "flag"}) {
        cls->cleanupBehaviors();
        read(saveGraph(key));
        send("s", 0, READ);
    }
    // 12.9 loses its fraction, "7 lives" gives its leading digits, and an object has no number to
    // offer and reads as 0. The hits are not cleared between the graphs, so the three reads line
    // up here.
    EXPECT_EQ(got("r"), (std::vector<int>{12, 7, 0}));
}

} // namespace
} // namespace logictest
