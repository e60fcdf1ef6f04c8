// Marrowdune played from the tree the build made: scripted keys and clicks drive the Wanderer through the three
// levels, and each step checks the world's own state (bodies, node values, HUD texts, the current level).

#include "MarrowduneFixture.h"
#include "logic/hud/Alert.h"
#include "logic/hud/Bar.h"
#include "logic/hud/Label.h"
#include "model/BehaviorComponent.h"
#include "platform/display/Renderer.h"
#include "platform/physics/Body.h"
#include "sim/NapePhysics.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using marrowdune::Play;

// The pause window's background as the throne's graph sets it.
constexpr uint32_t PAUSE_WINDOW = 0x3D3325;

class PlayThrough : public Play {
protected:
    std::shared_ptr<core::Entity> wanderer() const
    {
        for (const char* name : {"Wanderer", "Hollow Wanderer", "Throne Wanderer"})
            if (auto w = one(name)) return w;
        return nullptr;
    }
    double wx() const { return wanderer()->get_origin().x; }
    double wy() const { return wanderer()->get_origin().y; }
    // Puts the Wanderer's body at cell (cx, cy), standing still.
    void place(double cx, double cy)
    {
        wanderer()->physics->moveTo(cx * 32 + 16, cy * 32 + 16, true);
        app->step(20);
    }

    // The node of a class's graph with the given display name.
    template <typename T> std::shared_ptr<T> node(const std::string& className, const std::string& nodeName) const
    {
        auto cls = world()->classById(classIdOf(className));
        if (!cls) return nullptr;
        auto host = std::dynamic_pointer_cast<core::EntityClass>(cls);
        if (!host || !host->behaviorComponent) return nullptr;
        for (const auto& [key, n] : host->behaviorComponent->nodes)
            if (n->name == nodeName)
                if (auto typed = std::dynamic_pointer_cast<T>(n)) return typed;
        return nullptr;
    }
    int classIdOf(const std::string& className) const
    {
        auto cls = world()->library.byName(className);
        return cls ? cls->get_id() : 0;
    }
    std::string labelText(const std::string& className, const std::string& nodeName) const
    {
        auto label = node<logic::hud::Label>(className, nodeName);
        return label && label->label() ? label->label()->get_text() : std::string("<no label>");
    }
    double barValue() const
    {
        auto bar = node<logic::hud::Bar>("Keeper", "Health");
        return bar && bar->bar() ? bar->bar()->get_value() : -1;
    }
    std::shared_ptr<logic::hud::Alert> alert(const std::string& className, const std::string& nodeName) const
    {
        return node<logic::hud::Alert>(className, nodeName);
    }
    void clickAt(int x, int y)
    {
        stage->handleInput(testsupport::mouseMotion(x, y));
        stage->handleInput(testsupport::mouseButton(true, x, y));
        stage->handleInput(testsupport::mouseButton(false, x, y));
        frames(2);
    }
    void clickOn(const platform::display::DisplayObject& target)
    {
        auto b = target.getBounds(stage.get());
        clickAt(int(b.x + b.width / 2), int(b.y + b.height / 2));
    }
    // A HUD button's face is smaller than its bounds (the caption's field reaches further): its middle.
    void clickOn(const ui::hud::HUDButton& button)
    {
        auto b = button.getBounds(stage.get());
        clickAt(int(b.x + button.get_width() / 2), int(b.y + button.get_height() / 2));
    }
    // Holds the key until `done` holds (at most `limit` frames), then lets it go.
    bool holdUntil(SDL_Keycode code, const std::function<bool()>& done, int limit = 300)
    {
        key(true, code);
        const bool reached = stepUntil(done, limit);
        key(false, code);
        frames(2);
        return reached;
    }
    void hold(SDL_Keycode code, int n)
    {
        key(true, code);
        frames(n);
        key(false, code);
        frames(2);
    }
    // The colour (0xRRGGBB) a player sees at a stage point in the frame drawn now.
    uint32_t pixel(int x, int y)
    {
        stage->invalidate();
        if (!stage->renderer().renderStage(*stage, marrowdune::WIDTH, marrowdune::HEIGHT)) return 0xFFFFFFFF;
        auto one = stage->renderer().readPixels(x, y, 1, 1);
        return one.empty() ? 0xFFFFFFFF : one.front() & 0xFFFFFF;
    }
    bool inSpace(const std::shared_ptr<core::Entity>& e) const
    {
        auto body = std::dynamic_pointer_cast<sim::NapePhysics>(e->physics);
        return body && body->body && body->body->space();
    }
};

TEST_F(PlayThrough, ThreeLevelsFromTheFirstStepToTheThrone)
{
    start();
    ASSERT_EQ(levelName(), "Dune Road");
    ASSERT_TRUE(wanderer());
    auto keeper = one("Keeper");
    ASSERT_TRUE(keeper) << "the keeper is placed in level 1";
    frames(30); // settles on the floor
    const double floorY = wy();

    // Walks right, stops when the key is let go.
    const double x0 = wx();
    hold(SDLK_RIGHT, 30);
    EXPECT_GT(wx(), x0 + 64) << "walked right";
    const double stopped = wx();
    frames(20);
    EXPECT_NEAR(wx(), stopped, 4) << "stands once the key is up";

    // Jumps and lands again.
    key(true, SDLK_UP);
    frames(8);
    key(false, SDLK_UP);
    EXPECT_LT(wy(), floorY - 20) << "in the air";
    frames(80);
    EXPECT_NEAR(wy(), floorY, 3) << "landed";

    // The first bone lies on the way at cell 9: it raises the score by 10 and is gone.
    EXPECT_EQ(labelText("Keeper", "Score"), "0");
    EXPECT_TRUE(holdUntil(SDLK_RIGHT, [&] { return wx() > 10 * 32; }));
    EXPECT_EQ(labelText("Keeper", "Score"), "10");
    EXPECT_EQ(entitiesOf("Bone").size(), 7u) << "the bone picked up is gone";

    // The ramp at cell 14 takes him up onto the ledge, one cell above the floor.
    EXPECT_TRUE(holdUntil(SDLK_RIGHT, [&] { return wx() > 17 * 32; }));
    frames(10);
    EXPECT_NEAR(wy(), floorY - 32, 4) << "climbed the ramp onto the ledge";

    // The signpost opens the keys.
    auto sign = one("Signpost");
    ASSERT_TRUE(sign);
    place(4, 10);
    frames(10);
    clickOn(*sign->get_image());
    auto keys = alert("Signpost", "Keys");
    ASSERT_TRUE(keys);
    EXPECT_TRUE(keys->isOpen());
    EXPECT_EQ(keys->get_header().value_or(""), "Marrowdune");
    ASSERT_TRUE(keys->button());
    clickOn(*keys->button());
    EXPECT_FALSE(keys->isOpen());

    // The exit leads on; the keeper comes along with the score and shows it again once the level is in.
    const std::string score = labelText("Keeper", "Score");
    ASSERT_NE(score, "0");
    place(54, 10);
    hold(SDLK_RIGHT, 40);
    ASSERT_TRUE(stepUntil([&] { return levelName() == "Ribcage Hollow" && levelLoaded(); }));
    EXPECT_EQ(level()->ordinal, 2);
    EXPECT_EQ(one("Keeper"), keeper) << "the same keeper";
    frames(5);
    EXPECT_EQ(labelText("Keeper", "Score"), score);
    EXPECT_EQ(barValue(), 10);

    // A scarab's bite costs health.
    auto scarab = one("Scarab");
    ASSERT_TRUE(scarab);
    place(scarab->get_origin().x / 32 - 1, 10);
    ASSERT_TRUE(stepUntil([&] { return barValue() < 10; }, 200)) << "the bite lowers the bar";
    EXPECT_EQ(barValue(), 8);

    // The lift carries him up.
    auto lift = one("Lift");
    ASSERT_TRUE(lift);
    place(lift->get_origin().x / 32, 9);
    const double liftStart = lift->get_origin().y;
    ASSERT_TRUE(stepUntil([&] { return lift->get_origin().y < liftStart - 64; }, 400)) << "the lift rises";
    EXPECT_LT(wy(), 9 * 32) << "riding on it";

    // The lever opens the gate: its body leaves the space and it fades.
    auto gate = one("Gate");
    ASSERT_TRUE(gate);
    EXPECT_TRUE(inSpace(gate));
    place(33, 10);
    frames(5);
    hold(SDLK_DOWN, 3);
    frames(5);
    EXPECT_FALSE(inSpace(gate)) << "the gate no longer blocks";
    EXPECT_NEAR(gate->get_image()->alpha(), 0.3, 0.02);

    // With no health left the omen calls the end; its click refills the health and restarts the hollow.
    for (int i = 0; i < 5; ++i) {
        keeper->sendMessage("hurt", -2);
        frames(2);
    }
    EXPECT_EQ(barValue(), 0);
    auto fallen = alert("Omen", "Fallen");
    ASSERT_TRUE(fallen);
    EXPECT_TRUE(fallen->isOpen());
    clickOn(*fallen->button());
    EXPECT_FALSE(fallen->isOpen());
    ASSERT_TRUE(stepUntil([&] { return levelLoaded() && one("Gate") && one("Gate") != gate; }))
        << "the hollow never restarted";
    EXPECT_EQ(levelName(), "Ribcage Hollow");
    frames(5);
    EXPECT_EQ(barValue(), 10) << "health refilled";
    EXPECT_FALSE(fallen->isOpen()) << "full health calls no end";
    EXPECT_EQ(labelText("Keeper", "Score"), score);
    ASSERT_EQ(entitiesOf("Scarab").size(), 3u);
    EXPECT_NEAR(one("Scarab")->get_origin().x, 12 * 32 + 16, 8) << "the scarabs are back in place";
    EXPECT_TRUE(inSpace(one("Gate"))) << "the gate is shut again";

    // On to the throne room.
    switchTo("The Marrow Throne");
    EXPECT_EQ(level()->ordinal, 3);

    // P holds the world and opens the pause window; its click lets the world go again.
    frames(10);
    const auto ghost = one("Ghost");
    ASSERT_TRUE(ghost);
    hold(SDLK_p, 2);
    EXPECT_TRUE(world()->paused);
    auto paused = alert("Throne", "Paused");
    ASSERT_TRUE(paused);
    EXPECT_TRUE(paused->isOpen());
    // The window is drawn: beside its button the player sees its colour, and after the click the level again.
    const auto face = paused->button()->getBounds(stage.get());
    const int sideX = int(face.x) - 4, sideY = int(face.y) + 4;
    EXPECT_EQ(pixel(sideX, sideY), uint32_t(PAUSE_WINDOW));
    const double ghostY = ghost->get_origin().y;
    frames(20);
    EXPECT_EQ(ghost->get_origin().y, ghostY) << "nothing moves while paused";
    hold(SDLK_p, 2);
    EXPECT_TRUE(world()->paused) << "keys are not read while the world is held";
    clickOn(*paused->button());
    EXPECT_FALSE(world()->paused);
    EXPECT_NE(pixel(sideX, sideY), uint32_t(PAUSE_WINDOW));
    frames(20);
    EXPECT_NE(ghost->get_origin().y, ghostY) << "the ghost bobs again";
    hold(SDLK_p, 2);
    EXPECT_TRUE(world()->paused) << "P holds it a second time";
    clickOn(*paused->button());
    EXPECT_FALSE(world()->paused);

    // The torch is taken along: it leaves the floor and rides with the Wanderer as its companion.
    place(3, 10);
    auto carried = [&]() -> std::shared_ptr<core::Entity> {
        for (const auto& a : wanderer()->attachments)
            if (a->get_entityClass() && a->get_entityClass()->get_name() == "Carried Torch") return a;
        return nullptr;
    };
    ASSERT_TRUE(stepUntil([&] { return carried() != nullptr; }, 100)) << "picked up";
    EXPECT_TRUE(entitiesOf("Torch").empty());
    EXPECT_TRUE(holdUntil(SDLK_RIGHT, [&] { return wx() > 8 * 32; }));
    EXPECT_NEAR(carried()->get_origin().x, wx(), 8) << "the torch follows";

    // The throne: the score with the bonus, the best, and a click back to a fresh first level.
    const int bones = std::atoi(labelText("Keeper", "Score").c_str());
    place(76, 10);
    hold(SDLK_RIGHT, 30);
    auto end = alert("Throne", "The end");
    ASSERT_TRUE(end);
    ASSERT_TRUE(stepUntil([&] { return end->isOpen(); }, 100));
    const int total = bones + int(barValue());
    EXPECT_EQ(labelText("Throne", "Total"), std::to_string(total));
    EXPECT_EQ(labelText("Throne", "Best"), std::to_string(total));
    clickOn(*end->button());
    ASSERT_TRUE(stepUntil([&] { return levelName() == "Dune Road" && levelLoaded(); }));
    frames(5);
    EXPECT_EQ(level()->ordinal, 1);
    EXPECT_EQ(entitiesOf("Bone").size(), 8u) << "a fresh first level";
    EXPECT_NE(one("Keeper"), keeper) << "the globals were reset";
    EXPECT_EQ(labelText("Keeper", "Score"), "0");
    EXPECT_EQ(labelText("Keeper", "Best"), std::to_string(total));
}

TEST_F(PlayThrough, TwoRunsAgreeFrameByFrame)
{
    auto run = [this] {
        std::vector<std::string> trace;
        start();
        const SDL_Keycode script[] = {SDLK_RIGHT, SDLK_UP, SDLK_RIGHT, SDLK_LEFT, SDLK_RIGHT};
        for (SDL_Keycode code : script) {
            key(true, code);
            for (int f = 0; f < 25; ++f) {
                app->step(20);
                std::ostringstream line;
                line << wx() << "," << wy() << "," << labelText("Keeper", "Score");
                trace.push_back(line.str());
            }
            key(false, code);
        }
        return trace;
    };
    const auto first = run();
    TearDown();
    SetUp();
    const auto second = run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "frame " << i;
}

// Runs in a child process of the test program (same store folder): a second start of the game shows the best
// score the first one saved.
TEST_F(PlayThrough, SecondRunShowsTheSavedBest)
{
    const char* folder = std::getenv("QUARVEL_MARROWDUNE_STORE");
    const char* best = std::getenv("QUARVEL_MARROWDUNE_BEST");
    if (!folder || !best) GTEST_SKIP() << "run as the child of SavedBestSurvivesTheProgram";
    platform::storage::SharedObject::setFolderOverride(folder);
    start();
    frames(5);
    EXPECT_EQ(labelText("Keeper", "Best"), best);
}

TEST_F(PlayThrough, SavedBestSurvivesTheProgram)
{
    start();
    switchTo("The Marrow Throne");
    place(76, 10);
    hold(SDLK_RIGHT, 30);
    auto end = alert("Throne", "The end");
    ASSERT_TRUE(end);
    ASSERT_TRUE(stepUntil([&] { return end->isOpen(); }, 100));
    const std::string best = labelText("Throne", "Best");
    ASSERT_NE(best, "0");
    // A second program run over the same store folder.
    const std::filesystem::path log = store / "child.log";
    const std::string command = "QUARVEL_MARROWDUNE_STORE='" + store.string() + "' QUARVEL_MARROWDUNE_BEST='" + best +
                                "' '" + std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' --gtest_filter=PlayThrough.SecondRunShowsTheSavedBest > '" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::string line, failures;
    while (std::getline(in, line))
        if (line.find("Failure") != std::string::npos || line.find("Which is") != std::string::npos ||
            line.find("Expected") != std::string::npos)
            failures += line + "\n";
    EXPECT_EQ(status, 0) << "the second run did not show the best of the first:\n" << failures;
}

} // namespace
