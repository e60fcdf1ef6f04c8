// The end of the program for an error nothing caught, seen from outside: this test program starts itself
// again with one of the child cases below selected, and reads what the child wrote and how it ended.
#include "platform/app/FatalError.h"

#include "platform/app/Application.h"
#include "platform/app/Scheduler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* const CHILD_CASE = "QUARVEL_FATAL_CHILD";

struct ChildResult {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
}

// Runs this test program's FatalChild.Run with the given case in a child process.
ChildResult runChild(const std::string& childCase)
{
    int outPipe[2];
    int errPipe[2];
    EXPECT_EQ(pipe(outPipe), 0);
    EXPECT_EQ(pipe(errPipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(CHILD_CASE) + "=" + childCase);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=FatalChild.Run";
    char* argv[] = {self.data(), filter.data(), nullptr};

    pid_t pid = 0;
    int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    ChildResult result;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start the child process";
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    // The child writes little; reading one pipe to its end before the other cannot block it.
    result.out = readAll(outPipe[0]);
    result.err = readAll(errPipe[0]);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    return result;
}

int countLines(const std::string& text, const std::string& prefix)
{
    int count = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        if (text.compare(pos, prefix.size(), prefix) == 0) ++count;
        pos = end + 1;
    }
    return count;
}

class ThrowingClient : public platform::app::LoopClient {
public:
    void handleInput(const platform::app::InputEvent&) override { }
    void enterFrame(long long) override { throw std::runtime_error("frame went wrong"); }
    bool render(int, int) override { return false; }
};

} // namespace

// Not a test of its own: the body of the child process (skipped in a normal run).
TEST(FatalChild, Run)
{
    const char* which = std::getenv(CHILD_CASE);
    if (!which) GTEST_SKIP() << "runs only as the child of FatalErrorTest";
    std::string childCase = which;
    std::printf("child started\n");
    std::fflush(stdout);
    if (childCase == "raise") platform::app::FatalError::raise("boom");
    auto app = platform::app::Application::createHeadless(64, 64);
    if (childCase == "frame") {
        ThrowingClient client;
        app->setLoopClient(&client);
        app->step(100);
    } else if (childCase == "delayed call") {
        platform::app::Scheduler::delay([] { throw std::logic_error("late failure"); }, 50);
        app->step(100);
    } else if (childCase == "unknown") {
        platform::app::Scheduler::delay([] { throw 42; }, 1);
        app->step(10);
    }
    std::printf("child survived\n");
}

TEST(FatalErrorTest, UncaughtErrorsPrintTheStackShowTheTextAndExitWithMinusOne)
{
    struct Case {
        const char* childCase;
        const char* text;
    };
    const Case cases[] = {
        {"raise", "boom"},
        {"frame", "frame went wrong"},
        {"delayed call", "late failure"},
        {"unknown", "Unknown error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.childCase);
        ChildResult child = runChild(c.childCase);
        EXPECT_EQ(child.exitStatus, 255); // exit(-1) as the parent sees it
        EXPECT_NE(child.out.find("child started\n"), std::string::npos);
        EXPECT_EQ(child.out.find("child survived"), std::string::npos);
        // The stack goes to standard output, one "Called from" line per frame, after what was logged before.
        EXPECT_GE(countLines(child.out, "Called from "), 3) << child.out;
        EXPECT_LT(child.out.find("child started"), child.out.find("Called from "));
        // Headless, the text goes to standard error instead of a message box.
        EXPECT_NE(child.err.find(std::string("Error: ") + c.text), std::string::npos) << child.err;
    }
}

TEST(FatalErrorTest, StackFramesAreReadable)
{
    auto frames = platform::app::FatalError::stackFrames();
    ASSERT_GE(frames.size(), 3u);
    for (const auto& frame : frames) EXPECT_FALSE(frame.empty());
}
