// The built program itself, started headless the way `make run` starts it: from a folder holding its packaged
// tree (the configuration, the kit's fonts and the built-in game's replies), it goes straight into the
// built-in game playing; with a configuration "gameId" of 0 it opens the home menu; SIGTERM ends it cleanly.
#include "buildconfig/BuildConfig.h"
#include "support/service/PackageWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string PLAY_BANNER = " =============================== PLAY MODE =================================";
const std::string BUILD_BANNER = " =============================== BUILD MODE =================================";

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A copy of the program in a folder of its own: the program finds its packaged tree beside itself, whatever
// the working directory, so each run gets the tree its test writes.
class ProgramFolder {
public:
    ProgramFolder()
    {
        std::random_device random;
        _root =
            fs::temp_directory_path() / ("quarvel-run-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        fs::create_directories(_root);
        const fs::path built = QUARVEL_PROGRAM;
        fs::copy_file(built, program());
        // The kit's fonts as the build packages them beside the program.
        const fs::path builtAssets = built.parent_path() / "assets";
        if (fs::exists(builtAssets / "fonts")) {
            fs::create_directories(_root / "assets" / "fonts");
            fs::copy(builtAssets / "fonts", _root / "assets" / "fonts", fs::copy_options::recursive);
        }
        for (const char* suffix : {".png", ".xml"}) {
            const std::string name =
                servicetest::PackageWriter::packagedName("/fonts/din_ui/din_ui" + std::string(suffix), suffix);
            if (fs::exists(built.parent_path() / name)) fs::copy_file(built.parent_path() / name, _root / name);
        }
    }
    ~ProgramFolder()
    {
        std::error_code ignored;
        fs::remove_all(_root, ignored);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    fs::path program() const { return _root / "quarvel"; }
    // The configuration (the root element first, as the build writes it).
    void config(const std::string& extra)
    {
        writeFile(_root / "assets/config/config.txt", "<config>" + extra + "</config>");
    }
    // The packaged reply to a request of the program with no service host configured.
    void reply(const std::string& url, const std::string& json)
    {
        writeFile(_root / servicetest::PackageWriter::packagedName(url, ".json"), json);
    }

private:
    fs::path _root;
};

// The running program with its output (log lines on stdout, anything on stderr) read through one pipe.
class Program {
public:
    explicit Program(const fs::path& file)
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        // Headless: the program gets its own video and audio drivers, and (in the sanitizer build) the
        // suppressions of the system libraries' caches that the test programs carry built in.
        std::vector<std::string> environment = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                                std::string("LSAN_OPTIONS=suppressions=") + QUARVEL_LSAN_SUPP};
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            if (entry.rfind("SDL_VIDEODRIVER=", 0) == 0 || entry.rfind("SDL_AUDIODRIVER=", 0) == 0 ||
                entry.rfind("LSAN_OPTIONS=", 0) == 0)
                continue;
            environment.push_back(entry);
        }
        std::vector<char*> envp;
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string path = file.string();
        char* argv[] = {path.data(), nullptr};
        if (posix_spawn(&_pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        _out = pipeEnds[0];
    }
    ~Program()
    {
        if (_pid > 0 && !_status) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) ::close(_out);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return _pid > 0; }
    const std::string& output() const { return _text; }

    // Reads the output until a line contains `text`; false when the program ended or `limit` passed first.
    bool waitFor(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        const auto end = Clock::now() + limit;
        while (_text.find(text) == std::string::npos) {
            if (!readSome(end)) return _text.find(text) != std::string::npos;
        }
        return true;
    }
    // Sends `signal` and waits for the end; the exit status, or none when it did not end within `limit`.
    std::optional<int> stop(int signal, std::chrono::seconds limit = std::chrono::seconds(30))
    {
        ::kill(_pid, signal);
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            readSome(Clock::now() + std::chrono::milliseconds(50));
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _status = status;
                while (readSome(Clock::now() + std::chrono::milliseconds(200))) { }
                return status;
            }
        }
        return std::nullopt;
    }

private:
    // Reads what is there until `end`; false at the end of the output or of the time.
    bool readSome(Clock::time_point end)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0 || _out < 0) return false;
        pollfd p{_out, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(_out, buffer, sizeof buffer);
        if (n <= 0) return false;
        _text.append(buffer, size_t(n));
        return true;
    }

    pid_t _pid = -1;
    int _out = -1;
    std::string _text;
    std::optional<int> _status;
};

// A small game as the service would send it: one empty level, no object types. Nobody is signed in, so the
// requests carry the token as "null".
void packageSmallGame(ProgramFolder& folder, int gameId)
{
    const std::string id = std::to_string(gameId);
    folder.reply("/game/fetch/" + id + "?auth_token=null",
                 R"({"game": {"id": )" + id +
                     R"(, "name": "Quay", "user_id": 5, "gridSize": 32, "width": 15,)"
                     R"( "height": 10, "version": 1, "entity_classes": [],)"
                     R"( "levels": [{"id": 8801, "name": "Pier", "ordinal": 0}]}})");
    folder.reply("/entity/for_level/8801?auth_token=null", "[]");
}

bool endedCleanly(const std::optional<int>& status)
{
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

std::string statusText(const std::optional<int>& status)
{
    if (!status) return "still running";
    if (WIFEXITED(*status)) return "exit " + std::to_string(WEXITSTATUS(*status));
    if (WIFSIGNALED(*status)) return "killed by signal " + std::to_string(WTERMSIG(*status));
    return "status " + std::to_string(*status);
}

} // namespace

TEST(ProgramRun, StartsIntoTheBuiltInGamePlayingAndEndsOnSigterm)
{
    const int builtIn = buildconfig::BuildConfig::gameId;
    ASSERT_GT(builtIn, 0) << "this build exports a game";
    ProgramFolder folder;
    folder.config("<platform>desktop</platform>");
    packageSmallGame(folder, builtIn);
    Program program(folder.program());
    ASSERT_TRUE(program.started());

    ASSERT_TRUE(program.waitFor(PLAY_BANNER)) << program.output();
    const std::string& log = program.output();
    EXPECT_NE(log.find("game id:" + std::to_string(builtIn) + " user id:0"), std::string::npos);
    EXPECT_NE(log.find("REST CACHE HIT:"), std::string::npos) << "the package answered the game";
    EXPECT_NE(log.find("game data loaded:Quay"), std::string::npos);
    EXPECT_NE(log.find("switching to new level:[Level 'Pier' id:8801]"), std::string::npos);
    EXPECT_EQ(log.find(BUILD_BANNER), std::string::npos) << "play-only: never the editor";
    EXPECT_EQ(log.find("home screen created"), std::string::npos);
    // It keeps running until told to stop.
    EXPECT_FALSE(program.waitFor("no such line", std::chrono::seconds(1)));

    const auto status = program.stop(SIGTERM);
    EXPECT_TRUE(endedCleanly(status)) << statusText(status) << "\n" << program.output();
}

TEST(ProgramRun, WithoutPackagedRepliesTheDataMissingLevelPlays)
{
    ProgramFolder folder;
    folder.config("<platform>desktop</platform>");
    Program program(folder.program());
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitFor(PLAY_BANNER)) << program.output();
    EXPECT_NE(program.output().find("Error: FAILED TO LOAD GAME DATA"), std::string::npos);
    EXPECT_NE(program.output().find("switching to new level:[Level 'data missing'"), std::string::npos);
    const auto status = program.stop(SIGTERM);
    EXPECT_TRUE(endedCleanly(status)) << statusText(status) << "\n" << program.output();
}

TEST(ProgramRun, AConfiguredGameIdOfZeroOpensTheHomeMenu)
{
    ProgramFolder folder;
    folder.config("<platform>desktop</platform><gameId>0</gameId>");
    packageSmallGame(folder, buildconfig::BuildConfig::gameId);
    Program program(folder.program());
    ASSERT_TRUE(program.started());

    ASSERT_TRUE(program.waitFor("home screen created")) << program.output();
    const std::string& log = program.output();
    EXPECT_NE(log.find("game id override in config"), std::string::npos);
    EXPECT_NE(log.find("game id:0 user id:0"), std::string::npos);
    // The home menu alone: no game is fetched, no mode switch is made.
    EXPECT_FALSE(program.waitFor(PLAY_BANNER, std::chrono::seconds(1)));
    EXPECT_EQ(log.find("Loading new world:"), std::string::npos);
    EXPECT_EQ(log.find(BUILD_BANNER), std::string::npos);

    const auto status = program.stop(SIGTERM);
    EXPECT_TRUE(endedCleanly(status)) << statusText(status) << "\n" << program.output();
}

TEST(ProgramRun, TheBuiltProgramPlaysTheBuiltInGameFromTheTreeBesideIt)
{
    // `make run` as it is: the program in the build folder with the packaged tree the build wrote beside it.
    const fs::path built = QUARVEL_PROGRAM;
    ASSERT_TRUE(fs::exists(built.parent_path() / "manifest/default.json")) << "the build writes the game's tree";
    Program program(built);
    ASSERT_TRUE(program.started());

    ASSERT_TRUE(program.waitFor(PLAY_BANNER)) << program.output();
    ASSERT_TRUE(program.waitFor("switching to new level:[Level 'Dune Road' id:201]")) << program.output();
    const std::string& log = program.output();
    EXPECT_NE(log.find("game data loaded:Marrowdune"), std::string::npos);
    EXPECT_NE(log.find("WORLD LOAD COMPLETE"), std::string::npos) << "every object type loaded";
    EXPECT_EQ(log.find("Error: FAILED TO LOAD GAME DATA"), std::string::npos);
    EXPECT_EQ(log.find(BUILD_BANNER), std::string::npos);
    EXPECT_FALSE(program.waitFor("no such line", std::chrono::seconds(2))) << "it keeps playing";
    // Everything came from the tree: no file was tried on a host (those lie under ".invalid" and fail).
    EXPECT_EQ(program.output().find("failed to load asset:"), std::string::npos) << program.output();
    EXPECT_EQ(program.output().find("CACHE MISS"), std::string::npos);

    const auto status = program.stop(SIGTERM);
    EXPECT_TRUE(endedCleanly(status)) << statusText(status) << "\n" << program.output();
}
