// One node of every trigger type on a behaviour canvas against its reference picture: names, port labels and
// the status texts the triggers show (auto start, the key name, the target class, "Any").

#include "TriggerFixture.h"
#include "app/Builder.h"
#include "components/Component.h"
#include "components/Label.h"
#include "components/Style.h"
#include "core/EntityClass.h"
#include "game/World.h"
#include "logic/Link.h"
#include "logic/LiveMode.h"
#include "logic/Node.h"
#include "logic/NodeIconTree.h"
#include "logic/triggers/MouseClick.h"
#include "logic/triggers/TriggerNodes.h"
#include "model/BehaviorComponent.h"
#include "platform/display/BitmapData.h"
#include "platform/display/HeadlessGlContext.h"
#include "platform/display/Lib.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Json.h"
#include "support/GoldenImage.h"
#include "ui/KeyHandler.h"
#include "ui/Workbench.h"

#include <gtest/gtest.h>

using namespace triggertest;

namespace {

// Gives the picture test a stage, a root attached to it, the class that owns the graph and a
// canvas for that class. Much of what it touches is static state, so SetUp brings it to known
// values and TearDown clears it again.
class TriggerFaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logic::triggers::registerTriggerNodes();
        // These flags are static and the other trigger fixture sets playOnly to true, so they are
        // set before anything is built.
        app::Builder::playOnly = false;
        app::Builder::live = false;
        // The picture depends on the style, so the initial values come back first and the named
        // style is laid over them.
        components::Style::resetToInitial();
        components::Style::setStyle("nord-dark");
        stage = platform::display::Stage::create(800, 420);
        root = platform::display::Lib::attachRoot(stage);
        cls = core::EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF808080), 1);
        // The id 5 is what the Proximity record in the test stores as targetClassId; the two must
        // change together.
        cls->unmarshallFromJSON(Json::parse(R"({"id": 5, "name": "Hero"})"));
        // The game's library names the Proximity's target class.
        game::World::get_instance()->library.insert(cls);
        canvas = ui::Workbench::byGroupId(cls.get(), "");
        root->addChild(canvas);
        ui::Workbench::push(canvas);
    }
    void TearDown() override
    {
        ui::Workbench::popAll();
        // The library held the class too, but the cls member keeps its own reference, so the
        // cleanup after this still has a live object.
        game::World::releaseInstance();
        cls->cleanup();
        logic::Node::cleanupAll();
        logic::LiveMode::reset();
        ui::Workbench::forgetAll();
        ui::KeyHandler::resetAll();
        logic::triggers::MouseClick::resetShared();
        app::Builder::playOnly = false;
        components::Component::drawAll();
        platform::display::Lib::setCurrent(nullptr);
    }

    std::shared_ptr<platform::display::Stage> stage;
    std::shared_ptr<platform::display::Sprite> root;
    std::shared_ptr<core::EntityClass> cls;
    std::shared_ptr<ui::Workbench> canvas;
};

} // namespace

TEST_F(TriggerFaceTest, OneNodeOfEveryTriggerTypeAgainstItsReference)
{
    // Being static, the context outlives the test body and is created once, even if the test is
    // repeated in the same process.
    static auto context = platform::display::HeadlessGlContext::create();
    ASSERT_NE(context, nullptr) << "no GL context";
    context->makeCurrent();
    graphtest::NodeIconTree icons;
    stage->setColor(components::Style::PANEL);
    // The label format and the two node textures are static as well; they are emptied once the
    // context is current, so nothing left from earlier is drawn.
    components::Label::format.reset();
    logic::Node::textureRect.reset();
    logic::Node::textureRound.reset();
    // Each type with its stored port counts and settings that show on its face.
    struct Type {
        const char* type;
        const char* name;
        int inputs, outputs;
        Value keys;
    };
    // The order matters: a node's id is "t" plus its index here, so t0 is the Timer and t1 the
    // Always, which the link further down relies on. It also fixes each node's place in the
    // picture.
    const std::vector<Type> types = {
        {"logic.triggers.Timer", "Timer", 3, 1, Value{{"delay", 10}, {"count", 1}}},
        {"logic.triggers.Always", "Always", 0, 1, Value::object()},
        {"logic.triggers.Once", "Once", 0, 1, Value{{"resetOnLevelStart", false}}},
        {"logic.triggers.Shake", "Shake", 0, 1, Value::object()},
        {"logic.triggers.Proximity", "Proximity", 0, 2, Value{{"targetClassId", 5}, {"threshold", 32}}},
        {"logic.triggers.MouseMove", "MouseMove", 0, 2, Value::object()},
        {"logic.triggers.MouseClick", "MouseClick", 0, 4, Value{{"global", false}}},
        {"logic.triggers.Keyboard", "Keyboard", 0, 2, Value{{"keyCode", 32}, {"repeats", false}, {"delay", 0}}},
        {"logic.triggers.Collision", "Collision", 0, 1, Value{{"targetClassId", 0}, {"collisionFilter", 15}}},
    };
    Value nodes = Value::array();
    for (size_t i = 0; i < types.size(); ++i) {
        // Four nodes go in a row. Index 5 lands at x 90 + 1 * 180 = 270 and y 32 + 1 * 128 = 160;
        // index 8 stands alone in the third row at y 288. The integer division i / 4 keeps a row
        // level.
        Value n = {{"inputCount", types[i].inputs},
                   {"outputCount", types[i].outputs},
                   {"name", types[i].name},
                   {"behaviorType", types[i].type},
                   {"x", 90 + double(i % 4) * 180},
                   {"y", 32 + double(i / 4) * 128},
                   {"group", "0"},
                   {"id", "t" + std::to_string(i)}};
        // The settings lie beside the common fields in the same object, so a setting named like
        // one of those would replace it.
        for (const auto& [key, v] : types[i].keys.items()) n[key] = v;
        nodes.push_back(n);
    }
    // The Always starts the Timer: its status reads "manual start".
    Value links = Value::array({Value{{"output_id", "t1o0"}, {"input_id", "t0i0"}}});
    cls->addBehaviorsFromJSON(
        Value{{"id", 1}, {"version", 1}, {"data", {{"behavior", {{"v", "2"}, {"nodes", nodes}, {"links", links}}}}}});
    // Runs after the whole graph is read, because the Timer's status text depends on whether its
    // start input has a link.
    for (const auto& [k, n] : cls->behaviorComponent->nodes) {
        n->onLinkChanged();
        n->makeRenderable();
    }
    for (const auto& [k, l] : cls->behaviorComponent->links) {
        l->makeRenderable(canvas.get());
        l->render();
    }
    components::Component::drawAll();
    platform::display::Renderer renderer;
    // The size passed here is that of the stage made in SetUp; a change to one needs the other and
    // a new reference picture.
    testsupport::expectGolden(renderer, *stage, 800, 420, std::string(QUARVEL_FIXTURES) + "/logic/trigger_nodes.png");
}
