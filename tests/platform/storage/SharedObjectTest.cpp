/*
 * Exercises a named key-value store kept as one JSON file per name, using real files in a private
 * temporary folder. Values go from set through flush to disk, and clearing the cache before the
 * next getLocal stands in for a program restart. The cache and the folder override are shared by
 * the whole process, so the fixture sets and resets both around each test. The last test forks a
 * writer and kills it to see that a reader finds one complete write or another.
 */
#include "platform/storage/SharedObject.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::storage::SharedObject;
namespace fs = std::filesystem;

namespace {

class SharedObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep parallel runs apart. The folder is deleted first
        // because an earlier process with the same id may have left one behind, and it is not
        // created here.
        folder = fs::temp_directory_path() / ("quarvel-store-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        SharedObject::setFolderOverride(folder.string());
        // A store cached by an earlier test would still belong to that test's folder.
        SharedObject::resetCache();
    }
    void TearDown() override
    {
        SharedObject::resetCache();
        SharedObject::setFolderOverride({});
        fs::remove_all(folder);
    }
    // What a fresh start of the program would read.
    SharedObject::Json reopen(const std::string& name)
    {
        // Without this, getLocal would return the cached object and the file would not be read.
        // The result is a copy of the data, independent of later cache resets.
        SharedObject::resetCache();
        return SharedObject::getLocal(name)->data();
    }

    fs::path folder;
};

TEST_F(SharedObjectTest, ValuesSurviveARestart)
{
    auto store = SharedObject::getLocal("quarvel_123");
    EXPECT_TRUE(store->get("score").is_null());
    store->set("score", 42);
    store->set("weird key/../\"x\" ü", 7); // keys are data, never part of a path
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(SharedObject::getLocal("quarvel_123"), store); // one cached object per name

    auto again = reopen("quarvel_123");
    EXPECT_EQ(again["score"], 42);
    EXPECT_EQ(again["weird key/../\"x\" ü"], 7);
    // Exactly one entry: the odd key created no path of its own, and no temporary file stays
    // behind after a flush.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
    EXPECT_TRUE(fs::exists(folder / "quarvel_123.json"));
}

TEST_F(SharedObjectTest, UnsafeNamesNeverReachThePath)
{
    testsupport::LogCapture log;
    // Besides path separators and "..", a dot, a space, a line break, a non-ASCII letter and the
    // empty name are refused.
    const char* names[] = {"",     "../escape",       "a/b", "/abs", "..", "quarvel_1.json", "sp ace",
                           "x\ny", "quarvel_\xc3\xa9"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto store = SharedObject::getLocal(name);
        ASSERT_NE(store, nullptr);
        // An empty path marks a store without a file, and flush then returns false.
        EXPECT_TRUE(store->path().empty());
        store->set("k", 1);
        EXPECT_FALSE(store->flush());
        EXPECT_EQ(store->get("k"), 1); // still usable in memory
    }
    EXPECT_TRUE(log.contains("invalid stored-values name"));
    // Where "../escape" would have landed if it had been joined to the folder.
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.json"));
    // The existence test comes first because is_empty throws for a folder that is not there.
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));
}

TEST_F(SharedObjectTest, UnreadableFileStartsEmptyAndIsReplacedOnFlush)
{
    // Needed because SetUp leaves the folder missing and no flush has created it yet.
    fs::create_directories(folder);
    // Two of these, the array and the quoted text, are valid JSON but not objects, so parsing
    // alone is not enough to accept a file.
    const char* contents[] = {"{not json", "[1,2]", "", "\"text\""};
    for (const char* text : contents) {
        SCOPED_TRACE(text);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the store opens it. It also replaces the file left by the previous round.
        std::ofstream(folder / "quarvel_9.json") << text;
        testsupport::LogCapture log;
        // Otherwise the store from the previous round would be returned with its value "a".
        SharedObject::resetCache();
        auto store = SharedObject::getLocal("quarvel_9");
        EXPECT_TRUE(store->data().is_object());
        EXPECT_TRUE(store->data().empty());
        store->set("a", 1);
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(reopen("quarvel_9")["a"], 1);
    }
}

TEST_F(SharedObjectTest, ClearRemovesTheFile)
{
    auto store = SharedObject::getLocal("quarvel_5");
    store->set("a", 1);
    ASSERT_TRUE(store->flush());
    store->clear();
    EXPECT_TRUE(store->data().empty());
    // No flush lies between clear and this read, so clear itself must have dealt with the saved
    // values.
    EXPECT_TRUE(reopen("quarvel_5").empty());
}

TEST_F(SharedObjectTest, KilledDuringAWriteKeepsAConsistentStore)
{
    // A large value makes each write long enough to be caught in the middle.
    auto blob = [](int generation) { return std::string(4 << 20, char('a' + generation % 26)); };
    // The previous values, written before any child starts.
    {
        auto store = SharedObject::getLocal("quarvel_77");
        store->set("kept", 1);
        store->set("generation", 0);
        store->set("blob", blob(0));
        ASSERT_TRUE(store->flush());
    }
    const std::string path = SharedObject::getLocal("quarvel_77")->path();
    // The child inherits this process's memory at the fork; an empty cache makes it load the store
    // from disk.
    SharedObject::resetCache();

    // A child rewrites the store over and over; it is killed while its temporary file exists, i.e. while a
    // write is under way. Rounds where the write ended before the kill landed do not count.
    int midWriteKills = 0;
    // Stops after three kills that landed inside a write, and gives up after 100 rounds.
    for (int attempt = 0; attempt < 100 && midWriteKills < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            auto store = SharedObject::getLocal("quarvel_77");
            // Has no end of its own: the child runs until it is killed or the pipe fails. It
            // continues from the saved generation, so numbers rise across rounds and the blob's
            // letter follows from the number.
            for (int g = store->get("generation").get<int>() + 1;; ++g) {
                store->set("generation", g);
                store->set("blob", blob(g));
                store->flush();
                char c = 'w';
                // Leaves at once, without running the parent's exit handlers or returning into the
                // test framework.
                if (::write(pipeFds[1], &c, 1) != 1) ::_exit(1);
            }
        }
        ::close(pipeFds[1]);
        char c;
        // Blocks until the child's first flush is over. The parent has closed its own write end,
        // so a child that dies early gives 0 here instead of a hang.
        ASSERT_EQ(::read(pipeFds[0], &c, 1), 1); // one whole write done
        const fs::path temp = path + ".tmp" + std::to_string(child);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls without sleeping, since a pause could outlast the write. The ten-second limit
        // stops a child that never writes from hanging the test.
        while (!fs::exists(temp) && std::chrono::steady_clock::now() < end) { }
        ASSERT_TRUE(fs::exists(temp)) << "no write under way";
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));
        // Looked at after waitpid, when the child can no longer change anything. A temporary file
        // still there means the write had not finished; it is removed so that it does not pile up.
        if (fs::exists(temp)) {
            ++midWriteKills;
            fs::remove(temp);
        }

        auto data = reopen("quarvel_77");
        // Exactly kept, generation and blob, whether or not the kill hit a write.
        ASSERT_EQ(data.size(), 3u);
        EXPECT_EQ(data["kept"], 1);
        int g = data["generation"].get<int>();
        EXPECT_GE(g, 1);
        // A plain comparison inside EXPECT_TRUE keeps two 4 MiB strings out of a failure message.
        EXPECT_TRUE(data["blob"] == blob(g)); // never half of one write and half of another
        SharedObject::resetCache();
    }
    EXPECT_EQ(midWriteKills, 3);
}

} // namespace
