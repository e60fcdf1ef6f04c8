#include "TriggerFixture.h"
#include "events/DespawnEvent.h"
#include "events/SpawnEvent.h"
#include "logic/triggers/MouseClick.h"
#include "logic/triggers/MouseMove.h"

// The pointer triggers fed by synthetic pointer input through the stage: MouseClick in entity and global
// mode with its shared stored events, the right button, unlinked outputs, pause, entities made at run time and
// a deleted node; MouseMove in the frames in which the pointer moved.

using namespace triggertest;
using logic::triggers::MouseClick;
using logic::triggers::MouseMove;

namespace {

class MouseTest : public TriggerTest {
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        MouseClick::resetShared();
    }
    void TearDown() override
    {
        MouseClick::resetShared();
        TriggerTest::TearDown();
    }
    // Class "Button" (id 1) with MouseClick "m"; `outputs` of its four are linked to recorder inputs of the
    // same index. Entities 10 at cell (1, 1) and 11 at cell (5, 1).
    std::shared_ptr<MouseClick> setUpClicks(Value keys, std::vector<int> outputs = {0, 1, 2, 3})
    {
        cls = makeClass(1, "Button");
        std::vector<Value> links;
        for (int o : outputs) links.push_back(link("m", o, "r", o));
        addGraph(*cls, {node("m", MouseClick::TYPE, 0, 4, keys), recorder("r")}, links);
        loadLevel(3, {entityRecord(10, 1, 1, 1), entityRecord(11, 1, 5, 1)});
        frames(1); // the pointer targets follow their entities
        return nodeOf<MouseClick>(*cls, "m");
    }
    // The centre of the entity's pointer target on the stage.
    std::pair<int, int> centreOf(int id)
    {
        auto target = entity(id)->get_mouseTarget();
        return {int(target->x()) + 16, int(target->y()) + 16};
    }
    void moveTo(int x, int y) { stage->handleInput(testsupport::mouseMotion(x, y)); }
    void button(bool down, int x, int y, Uint8 which = SDL_BUTTON_LEFT)
    {
        stage->handleInput(testsupport::mouseButton(down, x, y, which));
    }
    void clickOn(int id, Uint8 which = SDL_BUTTON_LEFT)
    {
        auto [x, y] = centreOf(id);
        moveTo(x, y);
        button(true, x, y, which);
    }
    // (entity, output) of every signal.
    std::vector<std::pair<int, int>> signals()
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& h : got("r")) out.emplace_back(h.entityId, h.input);
        return out;
    }
    std::shared_ptr<core::EntityClass> cls;
};

using ClickSignals = std::vector<std::pair<int, int>>;

} // namespace

TEST_F(MouseTest, PressOnAnEntityFiresDownForThatEntityOnTheNextPoll)
{
    auto m = setUpClicks({}, {0, 1});
    EXPECT_EQ(entity(10)->get_mouseTarget()->parent(), current()->uiLayer.get());
    clickOn(11);
    frames(1);
    EXPECT_EQ(signals(), (ClickSignals{{11, 0}}));
    EXPECT_FALSE(m->get_active());
    auto [x, y] = centreOf(11);
    button(false, x, y);
    frames(2);
    EXPECT_EQ(signals(), (ClickSignals{{11, 0}, {11, 1}}));
    for (const auto& h : got("r")) EXPECT_EQ(h.value, 1);
}

TEST_F(MouseTest, OneStoredEventPerEntityTheLastOneWins)
{
    setUpClicks({});
    auto [x10, y10] = centreOf(10);
    auto [x11, y11] = centreOf(11);
    // Over entity 10 and out again before a poll: only "out" is kept for it.
    moveTo(x10, y10);
    moveTo(0, 200);
    frames(1);
    EXPECT_EQ(signals(), (ClickSignals{{10, 3}}));
    Recorder::hits.clear();
    // From 10 onto 11 between two polls: 10's "out" fires (10 is polled first) and the node turns idle;
    // 11's "over" waits until a later event makes the node active.
    moveTo(x10, y10);
    frames(1);
    Recorder::hits.clear();
    moveTo(x11, y11);
    frames(2);
    EXPECT_EQ(signals(), (ClickSignals{{10, 3}}));
    // Back onto 10 and a press there: 10's down is stored (and 11's out replaces its over); 10 fires its down,
    // the node idles again, and 11's event stays stored.
    button(true, x10 - 8, y10);
    frames(1);
    EXPECT_EQ(signals(), (ClickSignals{{10, 3}, {10, 0}}));
    frames(1);
    EXPECT_EQ(signals(), (ClickSignals{{10, 3}, {10, 0}}));
}

TEST_F(MouseTest, RightButtonNodeIgnoresLeftPresses)
{
    setUpClicks({{"rightClick", true}}, {0, 1});
    clickOn(10, SDL_BUTTON_LEFT);
    frames(1);
    EXPECT_TRUE(got("r").empty());
    clickOn(10, SDL_BUTTON_RIGHT);
    frames(1);
    EXPECT_EQ(signals(), (ClickSignals{{10, 0}}));
}

TEST_F(MouseTest, UnlinkedOutputsAreNotListenedTo)
{
    auto m = setUpClicks({}, {0});
    EXPECT_EQ(m->activeOutputs, (std::array<bool, 4>{true, false, false, false}));
    auto target = entity(10)->get_mouseTarget();
    EXPECT_TRUE(target->hasEventListener("mouseDown"));
    EXPECT_FALSE(target->hasEventListener("mouseUp"));
    EXPECT_FALSE(target->hasEventListener("rollOver"));
    auto [x, y] = centreOf(10);
    moveTo(x, y);
    frames(1);
    EXPECT_TRUE(got("r").empty()) << "no over without a link";
}

TEST_F(MouseTest, GlobalPressFiresOnceForEveryEntityInTheNextFrameThenIdles)
{
    auto m = setUpClicks({{"global", true}}, {0, 1});
    frames(1); // the first poll puts the listeners on the level
    EXPECT_TRUE(current()->hasEventListener("mouseDown"));
    button(true, 300, 200); // anywhere on the level
    const int next = game::World::frame + 1;
    frames(3);
    EXPECT_EQ(got("r"), (std::vector<Hit>{{10, 0, 1, next}, {11, 0, 1, next}}));
    EXPECT_FALSE(m->get_active());
}

TEST_F(MouseTest, ClicksFireWhilePaused)
{
    setUpClicks({}, {0});
    world->pause();
    clickOn(10);
    frames(1);
    EXPECT_EQ(signals(), (ClickSignals{{10, 0}}));
}

TEST_F(MouseTest, EntitiesMadeLaterGetTheirListeners)
{
    setUpClicks({}, {0});
    auto late = cls->createEntity(32 * 3, 32 * 4, false);
    late->set_id(12);
    late->key = "late";
    current()->insert(late);
    events::SpawnEvent news(late);
    cls->dispatchEvent(news);
    frames(1);
    clickOn(12);
    frames(1);
    EXPECT_EQ(signals(), (ClickSignals{{12, 0}}));
    // Gone from play: no listener is left on its target.
    events::DespawnEvent gone(late);
    cls->dispatchEvent(gone);
    EXPECT_FALSE(late->get_mouseTarget()->hasEventListener("mouseDown"));
    EXPECT_EQ(late->get_mouseTarget()->parent(), nullptr);
}

TEST_F(MouseTest, DeletedNodeLeavesNoListenerAnywhere)
{
    auto m = setUpClicks({}, {0, 1});
    m->cleanup();
    auto t10 = entity(10)->get_mouseTarget();
    EXPECT_FALSE(t10->hasEventListener("mouseDown"));
    EXPECT_FALSE(current()->hasEventListener("mouseDown"));
    EXPECT_FALSE(cls->hasEventListener(events::SpawnEvent::SPAWNED));
    logic::Node::resetAll(false);
    loadLevel(4, {entityRecord(20, 1, 1, 1)});
    frames(1);
    EXPECT_FALSE(current()->hasEventListener("mouseDown"));
    EXPECT_FALSE(entity(20)->get_mouseTarget()->hasEventListener("mouseDown"));
    clickOn(20);
    frames(2);
    EXPECT_TRUE(got("r").empty());
}

TEST_F(MouseTest, MouseMoveSendsThePointerOnlyInFramesItMoved)
{
    cls = makeClass(1, "Follower");
    addGraph(*cls, {node("mm", MouseMove::TYPE, 0, 2), recorder("r")}, {link("mm", 0, "r", 0), link("mm", 1, "r", 1)});
    loadLevel(3, {entityRecord(10, 1, 1, 1), entityRecord(11, 1, 5, 1)});
    frames(2); // the first poll starts the level's pointer tracking
    Recorder::hits.clear();
    frames(3);
    EXPECT_TRUE(got("r").empty()) << "a still pointer sends nothing";
    moveTo(123, 45);
    const int frame = game::World::frame + 1;
    frames(3);
    EXPECT_EQ(got("r"),
              (std::vector<Hit>{{10, 0, 123, frame}, {10, 1, 45, frame}, {11, 0, 123, frame}, {11, 1, 45, frame}}));
    // Paused: MouseMove follows the pause rule.
    Recorder::hits.clear();
    world->pause();
    moveTo(10, 10);
    frames(1);
    EXPECT_TRUE(got("r").empty());
}
