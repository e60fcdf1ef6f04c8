// Every node type answers getPropertyUI with a new panel frame typed for its own class, bound to the node and
// opening its type's handbook page; the Pause node and the base give the bare frame. A panel never keeps its
// node alive.

#include "app/Builder.h"
#include "app/Grid.h"
#include "app/NodeTypes.h"
#include "core/EntityClass.h"
#include "game/World.h"
#include "logic/Node.h"
#include "logic/NodeGroup.h"
#include "logic/NodeGroupInput.h"
#include "logic/NodeGroupOutput.h"
#include "logic/NodeRegistry.h"
#include "logic/components/Ad.h"
#include "logic/components/Attachment.h"
#include "logic/components/Calendar.h"
#include "logic/components/Clock.h"
#include "logic/components/Destroyer.h"
#include "logic/components/Emitter.h"
#include "logic/components/GameCenter.h"
#include "logic/components/Impulse.h"
#include "logic/components/Mailbox.h"
#include "logic/components/Message.h"
#include "logic/components/Motor.h"
#include "logic/components/PointAt.h"
#include "logic/components/RayCast.h"
#include "logic/components/SoundEffect.h"
#include "logic/components/Spawn.h"
#include "logic/components/Spawn2.h"
#include "logic/components/View.h"
#include "logic/gameflow/Link.h"
#include "logic/gameflow/NextLevel.h"
#include "logic/gameflow/RestartGame.h"
#include "logic/hud/Alert.h"
#include "logic/hud/Bar.h"
#include "logic/hud/Cursor.h"
#include "logic/hud/Label.h"
#include "logic/logic/DeviceCheck.h"
#include "logic/logic/Ease.h"
#include "logic/logic/Expression.h"
#include "logic/logic/Filter.h"
#include "logic/logic/FlipFlop.h"
#include "logic/logic/Function.h"
#include "logic/logic/Gate.h"
#include "logic/logic/Random.h"
#include "logic/logic/Repeater.h"
#include "logic/logic/Storage.h"
#include "logic/logic/Switch.h"
#include "logic/logic/Value.h"
#include "logic/multiplayer/PlayerCheck.h"
#include "logic/multiplayer/PlayerCount.h"
#include "logic/multiplayer/SharedValue.h"
#include "logic/properties/Alpha.h"
#include "logic/properties/Animation.h"
#include "logic/properties/Blending.h"
#include "logic/properties/Colors.h"
#include "logic/properties/Enabled.h"
#include "logic/properties/Extractor.h"
#include "logic/properties/Flip.h"
#include "logic/properties/Material.h"
#include "logic/properties/Physics.h"
#include "logic/properties/Position.h"
#include "logic/properties/Rotation.h"
#include "logic/properties/Scale.h"
#include "logic/triggers/Always.h"
#include "logic/triggers/Collision.h"
#include "logic/triggers/Keyboard.h"
#include "logic/triggers/MouseClick.h"
#include "logic/triggers/MouseMove.h"
#include "logic/triggers/Once.h"
#include "logic/triggers/Proximity.h"
#include "logic/triggers/Shake.h"
#include "logic/triggers/Timer.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "ui/nodeproperties/NodePropertyLayout.h"
#include "ui/nodeproperties/PropertyLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

using ui::nodeproperties::NodePropertyLayout;
using ui::nodeproperties::PropertyLayout;

// The node a panel typed for N is bound to; null when the panel is not typed for N.
template <typename N> logic::Node* boundTo(PropertyLayout& panel)
{
    // Matches each registered node type against a table of expected panels, then checks what the
    // panels share. The cast here tells whether a panel is typed for N; each table row stores one
    // instance of this function, so the loop over the registry can check any type without naming
    // its class. The suite sets up application, stage, world and registry once, and each test gets
    // its own entity class to create nodes on. Nodes must be held while their panels are examined,
    // because a panel has only a weak reference to its node.
    auto* typed = dynamic_cast<NodePropertyLayout<N>*>(&panel);
    // The lock lasts for this statement only, so the raw pointer is good just as long as the
    // caller holds the node. A node already gone gives null too, the same answer as a wrong panel
    // type.
    return typed ? typed->node.lock().get() : nullptr;
}

// One row of the table. The function pointer hides the node class, so rows for different classes
// fit into one map.
struct Expected {
    // Compared exactly with the panel's helpLink. It can't be derived from the type name: Spawn
    // has "attacher" while Attachment has "components-attacher".
    std::string anchor;
    // Null stands for a type without a panel class of its own; the test then demands exactly
    // PropertyLayout.
    logic::Node* (*bound)(PropertyLayout&);
};

// The handbook anchor of every node type's panel, and the node class the panel is typed for.
const std::map<std::string, Expected>& expectedPanels()
{
    namespace p = logic::properties;
    namespace c = logic::components;
    namespace g = logic::gameflow;
    namespace h = logic::hud;
    namespace l = logic::logic;
    namespace t = logic::triggers;
    namespace m = logic::multiplayer;
    // Built on the first call and kept, so the find and end of separate calls belong to the same
    // map. A newly registered node type needs a row here, and a type that is no longer registered
    // must lose its row, or the first test fails.
    static const std::map<std::string, Expected> table = {
        {"logic.NodeGroup", {"behavior-bundles-new-bundle", boundTo<logic::NodeGroup>}},
        {"logic.NodeGroupInput", {"behavior-bundles-new-input", boundTo<logic::NodeGroupInput>}},
        {"logic.NodeGroupOutput", {"behavior-bundles-new-output", boundTo<logic::NodeGroupOutput>}},
        {"logic.properties.Position", {"properties-position", boundTo<p::Position>}},
        {"logic.properties.Rotation", {"properties-rotation", boundTo<p::Rotation>}},
        {"logic.properties.Scale", {"properties-size", boundTo<p::Scale>}},
        {"logic.properties.Alpha", {"properties-alpha", boundTo<p::Alpha>}},
        {"logic.properties.Flip", {"properties-flip", boundTo<p::Flip>}},
        {"logic.properties.Enabled", {"properties-enabled", boundTo<p::Enabled>}},
        {"logic.properties.Colors", {"properties-colors", boundTo<p::Colors>}},
        {"logic.properties.Blending", {"properties-blending", boundTo<p::Blending>}},
        {"logic.properties.Animation", {"properties-animation", boundTo<p::Animation>}},
        {"logic.properties.Extractor", {"properties-extractor", boundTo<p::Extractor>}},
        {"logic.properties.Physics", {"properties-velocity", boundTo<p::Physics>}},
        {"logic.properties.Material", {"properties-material", boundTo<p::Material>}},
        {"logic.components.Motor", {"components-motor", boundTo<c::Motor>}},
        {"logic.components.Impulse", {"components-impulse", boundTo<c::Impulse>}},
        {"logic.components.PointAt", {"components-point-at", boundTo<c::PointAt>}},
        {"logic.components.RayCast", {"components-raycast", boundTo<c::RayCast>}},
        {"logic.components.Spawn2", {"components-spawn", boundTo<c::Spawn2>}},
        {"logic.components.Spawn", {"attacher", boundTo<c::Spawn>}},
        {"logic.components.Message", {"components-message", boundTo<c::Message>}},
        {"logic.components.Mailbox", {"triggers-mailbox", boundTo<c::Mailbox>}},
        {"logic.components.Destroyer", {"components-destroyer", boundTo<c::Destroyer>}},
        {"logic.components.Emitter", {"components-emit", boundTo<c::Emitter>}},
        {"logic.components.Attachment", {"components-attacher", boundTo<c::Attachment>}},
        {"logic.components.View", {"components-camera", boundTo<c::View>}},
        {"logic.components.SoundEffect", {"components-sound", boundTo<c::SoundEffect>}},
        {"logic.components.Clock", {"components-clock", boundTo<c::Clock>}},
        {"logic.components.Calendar", {"components-calendar", boundTo<c::Calendar>}},
        {"logic.components.GameCenter", {"mobile-device-leader-board", boundTo<c::GameCenter>}},
        {"logic.components.Ad", {"mobile-device-ad", boundTo<c::Ad>}},
        {"logic.gameflow.RestartGame", {"game-flow-restart-game", boundTo<g::RestartGame>}},
        {"logic.gameflow.Pause", {"game-flow-pause-game", nullptr}},
        {"logic.gameflow.NextLevel", {"game-flow-next-level", boundTo<g::NextLevel>}},
        {"logic.gameflow.Link", {"game-flow-open-url", boundTo<g::Link>}},
        {h::Label::TYPE, {"gui-label", boundTo<h::Label>}},
        {h::Bar::TYPE, {"gui-bar", boundTo<h::Bar>}},
        {h::Alert::TYPE, {"gui-alert", boundTo<h::Alert>}},
        {h::Cursor::TYPE, {"gui-cursor", boundTo<h::Cursor>}},
        {l::Value::TYPE, {"logic-math-number", boundTo<l::Value>}},
        {l::Switch::TYPE, {"logic-math-switch", boundTo<l::Switch>}},
        {l::FlipFlop::TYPE, {"logic-math-toggle", boundTo<l::FlipFlop>}},
        {l::Gate::TYPE, {"logic-math-logic-gate", boundTo<l::Gate>}},
        {l::Storage::TYPE, {"game-flow-save", boundTo<l::Storage>}},
        {l::Repeater::TYPE, {"logic-math-repeater", boundTo<l::Repeater>}},
        {l::Random::TYPE, {"logic-math-random", boundTo<l::Random>}},
        {l::DeviceCheck::TYPE, {"mobile-device-device-check", boundTo<l::DeviceCheck>}},
        {l::Function::TYPE, {"logic-math-function", boundTo<l::Function>}},
        {l::Filter::TYPE, {"logic-math-filter", boundTo<l::Filter>}},
        {l::Expression::TYPE, {"logic-math-expression", boundTo<l::Expression>}},
        {l::Ease::TYPE, {"logic-math-ease", boundTo<l::Ease>}},
        {t::Timer::TYPE, {"triggers-timer", boundTo<t::Timer>}},
        {t::Always::TYPE, {"triggers-always", boundTo<t::Always>}},
        {t::Once::TYPE, {"triggers-once", boundTo<t::Once>}},
        {t::Shake::TYPE, {"mobile-device-shake", boundTo<t::Shake>}},
        {t::Proximity::TYPE, {"triggers-proximity", boundTo<t::Proximity>}},
        {t::MouseMove::TYPE, {"triggers-mouse-move", boundTo<t::MouseMove>}},
        {t::MouseClick::TYPE, {"triggers-mouse-click", boundTo<t::MouseClick>}},
        {t::Keyboard::TYPE, {"triggers-keyboard", boundTo<t::Keyboard>}},
        {t::Collision::TYPE, {"triggers-collision", boundTo<t::Collision>}},
        {"logic.multiplayer.SharedValue", {"logic-multiplayer-sharedvalue", boundTo<m::SharedValue>}},
        {"logic.multiplayer.PlayerCount", {"multiplayer-players", boundTo<m::PlayerCount>}},
        {"logic.multiplayer.PlayerCheck", {"multiplayer-playercheck", boundTo<m::PlayerCheck>}},
    };
    return table;
}

// Holds the costly surroundings once for the suite and a fresh entity class for each test. The
// application, stage and world are therefore shared, and a test that changes them affects those
// after it.
class NodePanelsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Ownership passes to a plain static pointer, so the application ends in TearDownTestSuite
        // and not at some point during program exit. The stage is kept on the heap for the same
        // reason.
        app_ = platform::app::Application::createHeadless(320, 240).release();
        stage_ = new std::shared_ptr<platform::display::Stage>(platform::display::Stage::create(320, 240));
        // The loop client is handed over as a raw pointer, so the stage must exist for as long as
        // the application may step.
        if (app_) app_->setLoopClient(stage_->get());
        // These are global settings that other suites in the same program would see, so the
        // teardown puts them back to false, 0 and a grid size of 0.
        app::Builder::playOnly = true;
        app::Builder::mode = app::Builder::PLAY_MODE;
        app::Grid::set_size(32);
        // Fills the registry that make creates from and the first test walks through, so it must
        // run before either.
        app::registerNodeTypes();
        auto world = game::World::get_instance();
        // World is a single shared instance, so this user serves all tests of the suite until
        // releaseInstance.
        world->user = std::make_shared<model::User>();
        (*stage_)->addChild(world);
    }
    static void TearDownTestSuite()
    {
        // The world goes first, while the stage it was added to and the application are still
        // there. The application was made first and is deleted last.
        game::World::releaseInstance();
        app::Builder::mode = 0;
        app::Builder::playOnly = false;
        app::Grid::set_size(0);
        delete stage_;
        delete app_;
    }
    void SetUp() override
    {
        // An opaque bitmap of 32 x 32, exactly one cell at the grid size set for the suite.
        cls = core::EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF336699),
                                        app::Grid::LAYER_FG);
    }
    void TearDown() override
    {
        cls->cleanup();
        // A static call, for nodes that tests simply let go: the big loop never cleans up the ones
        // it makes.
        logic::Node::cleanupAll();
    }
    // Creates a node by its type string on this test's entity class. The result can be null for a
    // type that can't be created, which the big loop checks before use.
    logic::NodePtr make(const std::string& type) { return logic::NodeRegistry::instance().create(type, *cls, nullptr); }

    // Nodes are created with a reference to it, so it must stay in place while a test works with
    // them.
    std::shared_ptr<core::EntityClass> cls;
    static inline platform::app::Application* app_ = nullptr;
    static inline std::shared_ptr<platform::display::Stage>* stage_ = nullptr;
};

} // namespace

TEST_F(NodePanelsTest, EveryNodeTypeAnswersAPanelOfItsOwnBoundToItWithItsHandbookAnchor)
{
    // Only types found in the table get in, and a set counts each once. Equal sizes at the end
    // therefore mean that registry and table hold the same types.
    std::set<std::string> seen;
    for (const auto& entry : logic::NodeRegistry::instance().entries()) {
        SCOPED_TRACE(entry.type);
        auto found = expectedPanels().find(entry.type);
        // Fatal, because the row is read below: one unknown type ends the whole loop, and the
        // types after it go unchecked.
        ASSERT_NE(found, expectedPanels().end()) << "a registered type without a known panel";
        seen.insert(entry.type);
        // Held until the end of the pass. If it were dropped after getPropertyUI, the panel's weak
        // reference could run out and bound would answer null.
        auto node = make(entry.type);
        ASSERT_NE(node, nullptr);
        auto panel = node->getPropertyUI();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->helpLink, found->second.anchor);
        if (found->second.bound) {
            // Compares addresses, so a panel of the right class that is bound to another node
            // fails as well.
            EXPECT_EQ(found->second.bound(*panel), node.get());
        } else {
            // typeid looks at the real class only through a reference to the object, not through
            // the shared pointer. It is also stricter than a cast, which would accept a class
            // derived from PropertyLayout.
            const auto& shown = *panel;
            EXPECT_EQ(typeid(shown), typeid(PropertyLayout)) << "the bare frame";
        }
        EXPECT_EQ(panel->vBox->numChildren(), 1) << "only the help button until the type's rows are built";
        // The expected value is false for the one type View and true for the rest.
        EXPECT_EQ(panel->autoCenter, entry.type != "logic.components.View") << "the camera panel is not centred";
        // The first panel is still held here, so the second can't reuse its address, and different
        // pointers do mean different panels.
        auto second = node->getPropertyUI();
        EXPECT_NE(second, panel) << "a new panel each time";
    }
    EXPECT_EQ(seen.size(), expectedPanels().size()) << "a type of the table is not registered";
}

TEST_F(NodePanelsTest, TheBaseGivesTheBareFrameAndAPanelDoesNotKeepItsNodeAlive)
{
    // Made on the stack, without registry or entity class, to show what a node answers when no
    // subclass supplies a panel. The anchor below is the same as in the Pause row, which is why
    // that row has no bound function.
    logic::Node plain;
    auto bare = plain.getPropertyUI();
    const auto& shown = *bare;
    EXPECT_EQ(typeid(shown), typeid(PropertyLayout));
    EXPECT_EQ(bare->helpLink, "game-flow-pause-game");

    auto node = make(logic::triggers::Timer::TYPE);
    auto panel = node->getPropertyUI();
    auto* typed = dynamic_cast<NodePropertyLayout<logic::triggers::Timer>*>(panel.get());
    // Fatal, because typed is dereferenced from here on.
    ASSERT_NE(typed, nullptr);
    // The locked pointer is a temporary that dies with this statement. Kept in a variable, it
    // would hold the node and make the last check fail.
    EXPECT_EQ(typed->node.lock(), node);
    // expired turns true only when the last owner lets go, so the node is cleaned up first and
    // then the test's own reference is dropped. The panel stays in scope to the end: if it owned
    // the node, the check would fail.
    node->cleanup();
    node.reset();
    EXPECT_TRUE(typed->node.expired()) << "the node went although its panel is still held";
}
