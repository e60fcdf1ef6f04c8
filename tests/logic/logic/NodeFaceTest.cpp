// What the logic nodes show in the behaviour editor: the Number's digits following the entity in live play
// and the start value while editing, the Switch buttons of two nodes staying independent, and one canvas with
// a node of every logic type against its reference picture.

#include "LogicFixture.h"
#include "components/Component.h"
#include "components/Label.h"
#include "components/RadioButton.h"
#include "components/Style.h"
#include "logic/NodeIconTree.h"
#include "logic/logic/FlipFlop.h"
#include "logic/logic/Gate.h"
#include "logic/logic/Switch.h"
#include "logic/logic/Value.h"
#include "platform/assets/Assets.h"
#include "platform/display/Bitmap.h"
#include "platform/display/HeadlessGlContext.h"
#include "platform/display/Lib.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "support/GoldenImage.h"

namespace logictest {
namespace {

// Builds node faces on a headless stage and checks what they display as the node's state changes.
// SetUp extends the logic fixture with a style, a stage and the class's canvas; show then reads a
// graph, creates the display objects for its nodes and links, and draws them. The tests change
// nodes through evaluate, setters or resets and read labels, buttons and icons back. Much of the
// setup lives in static state, such as the Builder flags, the style and the stack of canvases, so
// the order in SetUp and TearDown matters.
class NodeFaceTest : public LogicTest {
protected:
    void SetUp() override
    {
        // The base must run first: it creates the class whose canvas is fetched below, and it sets
        // playOnly to true, which the next line has to undo for editor faces.
        LogicTest::SetUp();
        app::Builder::playOnly = false;
        components::Style::resetToInitial();
        components::Style::setStyle("nord-dark");
        stage = platform::display::Stage::create(800, 420);
        root = platform::display::Lib::attachRoot(stage);
        canvas = ui::Workbench::byGroupId(cls.get(), "");
        root->addChild(canvas);
        ui::Workbench::push(canvas);
    }
    void TearDown() override
    {
        // The canvases come off the stack before the base TearDown cleans up the classes and makes
        // the Workbench forget them.
        ui::Workbench::popAll();
        LogicTest::TearDown();
        components::Component::drawAll();
        // Lib keeps its current root in static state, so it is cleared here and not left for the
        // next test.
        platform::display::Lib::setCurrent(nullptr);
    }
    void show(const Value& doc)
    {
        read(doc);
        // Reading the records does not give the nodes their faces here, so each one is asked for
        // explicitly. Links follow once the nodes at both ends have theirs.
        for (const auto& [k, n] : cls->behaviorComponent->nodes) n->makeRenderable();
        for (const auto& [k, l] : cls->behaviorComponent->links) {
            l->makeRenderable(canvas.get());
            l->render();
        }
        components::Component::drawAll();
    }

    std::shared_ptr<platform::display::Stage> stage;
    std::shared_ptr<platform::display::Sprite> root;
    std::shared_ptr<ui::Workbench> canvas;
};

TEST_F(NodeFaceTest, NumberShowsTheEntityNumberLiveAndTheStartValueWhileEditing)
{
    show(graph(Value::array({node("logic.logic.Value", "n", 0, 0, Value{{"startVal", 7}})}), Value::array()));
    auto& number = *nodeById<logic::logic::Value>("n");
    ASSERT_NE(number.get_numberLabel(), nullptr);
    EXPECT_EQ(number.get_numberLabel()->get_text(), "7");

    app::Builder::live = true;
    number.evaluate(entity, 5, 0);
    EXPECT_EQ(number.get_numberLabel()->get_text(), "5");
    // Input 0 sets the entity's number and input 2 adds to it: 5 + -2 = 3.
    number.evaluate(entity, -2, 2);
    EXPECT_EQ(number.get_numberLabel()->get_text(), "3");
    logic::Node::resetAll(false);
    EXPECT_EQ(number.get_numberLabel()->get_text(), "7");

    app::Builder::live = false;
    // With live play off, the signal must leave the label at the start value, so 40 does not show
    // up. Only the changed start value, 12, does.
    number.evaluate(entity, 40, 0);
    EXPECT_EQ(number.get_numberLabel()->get_text(), "7");
    number.set_startVal(12);
    EXPECT_EQ(number.get_numberLabel()->get_text(), "12");
}

TEST_F(NodeFaceTest, SwitchButtonsOfTwoNodesNeverExcludeEachOther)
{
    show(graph(Value::array({node("logic.logic.Switch", "s1", 0, 0, Value{{"_startVal", 1}}),
                             node("logic.logic.Switch", "s2", 200, 0, Value{{"_startVal", 1}})}),
               Value::array()));
    auto& first = *nodeById<logic::logic::Switch>("s1");
    auto& second = *nodeById<logic::logic::Switch>("s2");
    // The group name holds the node's id. With one name for both nodes, selecting a button on one
    // Switch could clear the button on the other.
    EXPECT_EQ(first.get_onBtn()->get_groupName(), "switch-s1");
    EXPECT_TRUE(first.get_onBtn()->get_selected());
    EXPECT_TRUE(second.get_onBtn()->get_selected());
    first.set_on(false);
    EXPECT_FALSE(first.get_onBtn()->get_selected());
    EXPECT_TRUE(second.get_onBtn()->get_selected());
    EXPECT_FALSE(first.get_on());
}

TEST_F(NodeFaceTest, SwitchesTurnTheirIconAndTheGateShowsItsTypesPicture)
{
    graphtest::NodeIconTree icons;
    show(graph(Value::array({node("logic.logic.Switch", "s", 0, 0, Value{{"_startVal", 1}}),
                             node("logic.logic.FlipFlop", "t", 200, 0, Value{{"initialState", 1}, {"loop", true}}),
                             node("logic.logic.Gate", "g", 400, 0, Value{{"gateType", "XOR"}})}),
               Value::array()));
    auto& sw = *nodeById<logic::logic::Switch>("s");
    auto& toggle = *nodeById<logic::logic::FlipFlop>("t");
    auto& gate = *nodeById<logic::logic::Gate>("g");
    // Upside down (scale -1, its top edge 2 above the body's middle plus half its height) or upright, centred.
    auto expectTurned = [](const logic::Node& n, bool upsideDown) {
        // A failed ASSERT leaves just this lambda, not the test, so the later checks still run;
        // the SCOPED_TRACE around each call tells which state went wrong.
        ASSERT_NE(n.icon, nullptr);
        // A flipped icon is drawn upwards from its y. With a height of 24 and y at centre + 10, it
        // reaches from centre - 14 to centre + 10, while the upright one reaches from centre - 12
        // to centre + 12.
        const double centre = logic::Node::HEADER_H + n.bodyHeight / 2.0;
        EXPECT_EQ(n.icon->scaleY(), upsideDown ? -1 : 1);
        EXPECT_EQ(n.icon->y(), upsideDown ? centre + 12 - 2 : centre - 12);
    };
    {
        SCOPED_TRACE("a Switch that starts on");
        expectTurned(sw, true);
    }
    sw.set_on(false);
    {
        SCOPED_TRACE("switched off");
        expectTurned(sw, false);
    }
    {
        SCOPED_TRACE("a Toggle Switch that starts at out2");
        expectTurned(toggle, false);
    }
    // Live play must be on for the icon to follow the entity's state. The toggle starts at its
    // second output and loop is set, so one signal wraps it round to the first.
    app::Builder::live = true;
    toggle.evaluate(entity, 1, 0);
    {
        SCOPED_TRACE("moved on to out1 in live play");
        expectTurned(toggle, true);
    }
    app::Builder::live = false;

    // Compares the bitmap data by pointer, so it relies on Assets handing out the same object for
    // the same path. Requiring exactly one child catches an old picture left under the new one
    // after a type change. A missing icon or asset counts as not shown.
    auto shows = [&](const std::string& type) {
        auto expected = platform::assets::Assets::getBitmapData("assets/icons/behaviors/" + type + ".png");
        if (!gate.icon || gate.icon->numChildren() != 1 || !expected) return false;
        auto bitmap = std::dynamic_pointer_cast<platform::display::Bitmap>(gate.icon->getChildAt(0));
        return bitmap && bitmap->bitmapData() == expected;
    };
    EXPECT_TRUE(shows("XOR"));
    gate.set_gateType(logic::logic::GateType::NAND);
    EXPECT_TRUE(shows("NAND")) << "one picture, the new type's";
}

TEST_F(NodeFaceTest, OneNodeOfEveryLogicTypeAgainstItsReference)
{
    // Static, so the GL context lasts beyond this test body; it must be current before anything is
    // rendered.
    static auto context = platform::display::HeadlessGlContext::create();
    ASSERT_NE(context, nullptr) << "no GL context";
    context->makeCurrent();
    graphtest::NodeIconTree icons;
    stage->setColor(components::Style::PANEL);
    // The label format and the two node textures are static and may hold objects made by earlier
    // tests. They are dropped before show so that the faces are drawn with new ones.
    components::Label::format.reset();
    logic::Node::textureRect.reset();
    logic::Node::textureRound.reset();
    // Each type with the name it is saved under and settings that show on its face.
    const std::vector<std::pair<std::string, Value>> types = {
        {"logic.logic.Value", Value{{"name", "Number"}, {"startVal", 42}, {"tag", "score"}}},
        {"logic.logic.Switch", Value{{"name", "Switch"}, {"_startVal", 1}}},
        {"logic.logic.FlipFlop", Value{{"name", "Toggle"}, {"loop", true}, {"initialState", 0}}},
        {"logic.logic.Gate", Value{{"name", "Logic Gate"}, {"gateType", "NAND"}}},
        {"logic.logic.Storage", Value{{"name", "Save"}, {"storageKey", "best"}}},
        {"logic.logic.Repeater", Value{{"name", "Repeater"}, {"repeatCount", 3}}},
        {"logic.logic.Random", Value{{"name", "Random"}, {"min", 1}, {"max", 6}}},
        {"logic.logic.DeviceCheck", Value{{"name", "DeviceCheck"}}},
        {"logic.logic.Function", Value{{"name", "Function"}, {"mode", "Cosine"}}},
        {"logic.logic.Filter", Value{{"name", "Filter"}, {"gateVal", 4}, {"mode", "less than"}}},
        {"logic.logic.Expression", Value{{"name", "Expression"}, {"expression", "A * 2 + B"}, {"tag", "calc"}}},
        {"logic.logic.Ease", Value{{"name", "Ease"}, {"duration", 30}, {"easing", "Sine"}}},
    };
    // Places on the canvas grid (90 by 32 pixels), where the canvas snaps them.
    Value nodes = Value::array();
    // Four nodes to a row, with i / 4 as whole-number division. Node 5 lands at x = 90 + 1 * 180 =
    // 270 and y = 32 + 1 * 128 = 160. Steps of 180 and 128 are two and four grid cells, so
    // snapping moves nothing.
    for (size_t i = 0; i < types.size(); ++i)
        nodes.push_back(node(types[i].first, "n" + std::to_string(i), 90 + double(i % 4) * 180,
                             32 + double(i / 4) * 128, types[i].second));
    // Storage feeds the second input of Repeater, and the fail output of Filter feeds the third
    // input of Expression, so the picture also covers links between ports other than the first.
    show(graph(nodes, Value::array({link("n4", 0, "n5", 1), link("n9", 1, "n10", 2)})));
    components::Component::drawAll();
    platform::display::Renderer renderer;
    // The size repeats the one given to Stage::create in SetUp; change both together, along with
    // the reference picture.
    testsupport::expectGolden(renderer, *stage, 800, 420, std::string(QUARVEL_FIXTURES) + "/logic/logic_nodes.png");
}

} // namespace
} // namespace logictest
