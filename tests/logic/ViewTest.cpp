// The editor views of nodes and links: label cuts, the status line and body height, grid snap of negative
// places, the icon from the packaged tree, the error bubble, hover, press and drag through real pointer events,
// the curve cases, the click map read back exactly, the drag rules of a link from a port, a drag lifting
// downstream nodes (alone with Shift) into the behaviour window's drag layer and the drop re-sorting links and
// triggers, the property pop-up and select mode around a press, highlight timing, and one canvas against its
// reference picture.

#include "GraphFixture.h"
#include "NodeIconTree.h"
#include "assets/AssetLoader.h"
#include "components/Component.h"
#include "components/Label.h"
#include "components/SimpleSprite.h"
#include "components/Style.h"
#include "components/WheelMenu.h"
#include "logic/NodeGroupInput.h"
#include "platform/app/Clock.h"
#include "platform/assets/Assets.h"
#include "platform/display/Bitmap.h"
#include "platform/display/HeadlessGlContext.h"
#include "platform/display/Lib.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/SyntheticInput.h"
#include "ui/BehaviorWindow.h"
#include "ui/KeyHandler.h"
#include "ui/NodeErrorPopup.h"

#include <set>

namespace graphtest {
namespace {

// Builds a node that lies in the bundle named by group, with one output and no inputs. The caller
// adds portId itself, as the picture test does to tie each such node to a port of the bundle.
Value inside(const std::string& type, const std::string& id, const std::string& group, const std::string& tag)
{
    Value n = node(type, id, 0, 0, Value{{"tag", tag}, {"inputCount", 0}, {"outputCount", 1}});
    n["group"] = group;
    return n;
}

// Gives each test a 480 by 320 stage, the behaviour window on it and a canvas of the class inside
// the window. Pointer events sent through stage find their target by position; calls such as
// onMouseDown and tick made directly on a node skip that search. Much of the editor's state is
// static, so SetUp and TearDown bring it back to a known start.
class ViewTest : public GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        // Two tests below end with playOnly still set. Being static it would carry over, and no
        // icon or error bubble would be made.
        app::Builder::playOnly = false;
        components::Style::resetToInitial();
        components::Style::setStyle("nord-dark");
        stage = platform::display::Stage::create(480, 320);
        root = platform::display::Lib::attachRoot(stage);
        canvas = ui::Workbench::byGroupId(cls.get(), "");
        // The canvas lies in the behaviour window, below its drag layer.
        window = std::make_shared<ui::BehaviorWindow>();
        ui::BehaviorWindow::instance = window;
        root->addChild(window);
        window->addChildAt(canvas, 0);
        ui::Workbench::push(canvas);
    }
    void TearDown() override
    {
        // The canvas stack, the pop-up and the window are let go before the base class takes down
        // the graph. Pending component draws run after that, while Lib still has its current
        // object.
        ui::Workbench::popAll();
        ui::Workbench::closeProps();
        ui::Workbench::selectMode = false;
        ui::BehaviorWindow::instance.reset();
        GraphTest::TearDown();
        components::Component::drawAll();
        platform::display::Lib::setCurrent(nullptr);
        // The Shift drag test leaves this true; the next test would otherwise drag nodes without
        // their downstream ones.
        ui::KeyHandler::shiftDown = false;
    }
    // Reads a graph and builds every view, as the canvas does when it is shown.
    void show(const Value& doc)
    {
        read(doc);
        // Nodes come first because the ends of a link are placed from the port sprites, which the
        // views of the nodes bring with them. A link rendered earlier would have nothing to start
        // from.
        for (const auto& [k, n] : cls->behaviorComponent->nodes) n->makeRenderable();
        for (const auto& [k, l] : cls->behaviorComponent->links) {
            l->makeRenderable(canvas.get());
            l->render();
        }
        components::Component::drawAll();
    }

    // The picture a node shows, or null when it shows none.
    static std::shared_ptr<platform::display::BitmapData> shownIcon(const logic::Node& n)
    {
        if (!n.icon || n.icon->numChildren() == 0) return nullptr;
        auto bitmap = std::dynamic_pointer_cast<platform::display::Bitmap>(n.icon->getChildAt(0));
        return bitmap ? bitmap->bitmapData() : nullptr;
    }

    // A press on `n` at stage point (x, y), the pointer moved past the drag threshold (the lift), then on by
    // (dx, dy) and released: the node moves by (dx, dy) before it snaps.
    void drag(logic::Node* n, double x, double y, double dx, double dy)
    {
        // Stage and node are told separately: the motion event gives the stage its pointer place,
        // which the drag layer follows, and tick, called by hand, stands in for the node's frame.
        auto move = [&](double px, double py) {
            stage->handleInput(testsupport::mouseMotion(static_cast<int>(px), static_cast<int>(py)));
            n->tick(px, py);
        };
        stage->handleInput(testsupport::mouseMotion(static_cast<int>(x), static_cast<int>(y)));
        n->onMouseDown(x, y);
        // These 30 pixels only lift the node and do not count as movement. With drag(p, 10, 10,
        // 180, 128) the pointer goes from (10, 10) to (10, 40) and on to (190, 168), and p moves
        // from (0, 0) to (180, 128).
        move(x, y + 30);
        move(x + dx, y + 30 + dy);
        n->onMouseUp();
    }
    // The place of a view on the stage.
    static platform::geom::Point onStage(const platform::display::DisplayObject& view)
    {
        // x and y are in the parent's coordinates, so the parent converts them, and the view must
        // have one. For a lifted node the parent is the drag layer, which itself moves.
        return view.parent()->localToGlobal({view.x(), view.y()});
    }

    // Declared first so that it is built before the views below and destroyed after them, as
    // members go in reverse order.
    NodeIconTree icons;
    std::shared_ptr<platform::display::Stage> stage;
    std::shared_ptr<platform::display::Sprite> root;
    std::shared_ptr<ui::BehaviorWindow> window;
    std::shared_ptr<ui::Workbench> canvas;
};

TEST_F(ViewTest, LabelsAreCutStatusGoesOnOneLineAndMakesTheBodyTaller)
{
    show(graph(Value::array({node("test.Recorder", "a", 0, 0, Value{{"tag", "twenty characters!!!"}})}),
               Value::array()));
    auto* a = byId("a");
    int plain = a->viewHeight();
    EXPECT_EQ(plain, logic::Node::HEADER_H + 60 + 2);
    // The text holds a line break, yet the height grows by just one header height, because the
    // status is kept to a single row.
    a->set_status(std::string("line one\nline two and far more text"));
    EXPECT_EQ(a->viewHeight(), plain + logic::Node::HEADER_H);
    // Port names come from the type; a port beyond the names is "null".
    a->inputNames = {"averyverylongname"};
    auto node2 = logic::NodeRegistry::instance().create("test.Pass", *cls, nullptr);
    node2->inputs[0]->name = "elevenchars";
    node2->makeRenderable();
    EXPECT_EQ(node2->inputs[0]->label->get_text(), "elevench");
    // Name and label are both dropped, so the second build has to make a new label from an empty
    // name, and it writes null as the text.
    node2->outputs[0]->name.reset();
    node2->outputs[0]->label.reset();
    node2->makeRenderable(true);
    EXPECT_EQ(node2->outputs[0]->label->get_text(), "null");
    node2->cleanup();
}

TEST_F(ViewTest, TheIconShowsItsPackagedPictureCentredInTheBody)
{
    show(graph(Value::array({node("logic.NodeGroup", "g", 0, 0, Value{{"inputCount", 2}, {"outputCount", 1}})}),
               Value::array()));
    struct Case {
        const char* name;
        logic::Node* node;
        std::string icon;
        bool shown;
    };
    // Icon name, ports and status are set before makeRenderable, which builds the view from them.
    // Nodes made here come straight from the registry, so the test holds their owners and cleans
    // them up itself.
    auto make = [&](const std::string& icon, int inputs, bool status) {
        auto n = logic::NodeRegistry::instance().create("test.Recorder", *cls, nullptr);
        n->buildPorts(inputs, 1);
        n->iconName = icon;
        if (status) n->set_status(std::string("ready"));
        n->makeRenderable();
        return n;
    };
    auto dice = make("dice.png", 1, false);
    auto clock = make("clock.png", 3, true);
    auto missing = make("no_such_picture.png", 1, false);
    const Case cases[] = {
        {"the bundle's own icon", byId("g"), "chart_organisation.png", true},
        {"one port row", dice.get(), "dice.png", true},
        {"three port rows and a status line", clock.get(), "clock.png", true},
        {"a picture the tree does not hold", missing.get(), "no_such_picture.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = shownIcon(*c.node);
        if (!c.shown) {
            EXPECT_EQ(picture, nullptr) << "no placeholder picture stands in for a missing icon";
            continue;
        }
        ASSERT_NE(picture, nullptr);
        auto expected = platform::assets::Assets::getBitmapData("assets/icons/behaviors/" + c.icon);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(picture->width(), 24);
        for (int xy = 0; xy < 24; xy += 5) EXPECT_EQ(picture->getPixel32(xy, xy), expected->getPixel32(xy, xy));
        // Centred in the part below the header, whatever the status line adds under it.
        EXPECT_EQ(c.node->icon->x(), 120 / 2 - 12);
        // Half of the 24 pixel picture is 12, so x is 60 - 12 = 48 on a body 120 wide. bodyHeight
        // leaves out the status line, and dividing by 2.0 keeps the half pixel of an odd height.
        EXPECT_EQ(c.node->icon->y(), logic::Node::HEADER_H + c.node->bodyHeight / 2.0 - 12);
        EXPECT_DOUBLE_EQ(c.node->icon->alpha(), 0.8);
    }
    EXPECT_NE(dice->icon->y(), clock->icon->y()) << "a taller body puts the icon lower";
    for (auto* n : {dice.get(), clock.get(), missing.get()}) n->cleanup();

    // A play-only build loads and shows nothing.
    app::Builder::playOnly = true;
    // playOnly has to be set before this call, because making the node and its view is what would
    // otherwise start the loader.
    auto quiet = make("dice.png", 1, false);
    EXPECT_EQ(quiet->loader, nullptr);
    EXPECT_EQ(quiet->icon, nullptr);
    quiet->cleanup();
}

// The bubble is created closed together with the view, opens inside the node's own sprite when a
// message is displayed, and is detached again when displayErrors gets none. errorMessage is kept
// apart from the bubble's text, so a message can be set before a view exists.
TEST_F(ViewTest, TheErrorBubbleShowsAboveTheNodeUntilTheErrorIsGone)
{
    show(graph(Value::array({node("test.Recorder", "a", 90, 96)}), Value::array()));
    auto* a = byId("a");
    ASSERT_NE(a->errorPopup, nullptr) << "made with the view";
    EXPECT_FALSE(a->errorPopup->isOpen());
    // Lines break at a blank before they pass 32 characters. "Unknown error:the formula ran" has
    // 29 and " over" would make it 34, while the line after it has exactly 32 and fits. A word
    // without a blank is cut after 32 characters, and a line break in the message starts a new
    // line.
    const struct {
        const char* message;
        std::vector<std::string> lines;
    } cases[] = {
        {"No URL set", {"No URL set"}},
        {"Unknown error:the formula ran over its step budget and stopped",
         {"Unknown error:the formula ran", "over its step budget and stopped"}},
        {"first line\nsecond", {"first line", "second"}},
        {"AVeryLongWordWithoutAnyBlankInItAtAll", {"AVeryLongWordWithoutAnyBlankInIt", "AtAll"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        a->displayErrors(std::string(c.message));
        EXPECT_EQ(a->errorMessage, std::string(c.message));
        ASSERT_TRUE(a->errorPopup->isOpen());
        EXPECT_EQ(a->errorPopup->get_error(), c.message);
        EXPECT_EQ(a->errorPopup->lines(), c.lines);
        EXPECT_EQ(a->errorPopup->parent(), a->sprite.get()) << "moves with the node";
        EXPECT_TRUE(a->errorPopup->visible());
        // Above the header, clear of the body.
        EXPECT_LT(a->errorPopup->y() + a->errorPopup->height(), 0);
    }
    // The error went away: validate cleared it, the next display closes the bubble.
    a->errorMessage.reset();
    a->displayErrors(std::nullopt);
    EXPECT_FALSE(a->errorPopup->isOpen());
    EXPECT_EQ(a->errorPopup->get_error(), "");
    EXPECT_EQ(a->errorPopup->parent(), nullptr);

    // An error known before the view is built shows with it.
    auto late = logic::NodeRegistry::instance().create("test.Recorder", *cls, nullptr);
    late->errorMessage = "No animation selected";
    late->makeRenderable();
    ASSERT_NE(late->errorPopup, nullptr);
    EXPECT_TRUE(late->errorPopup->isOpen());
    EXPECT_EQ(late->errorPopup->lines(), std::vector<std::string>{"No animation selected"});
    late->cleanup();

    // Play-only: no bubble and the message stays as it was.
    app::Builder::playOnly = true;
    auto quiet = logic::NodeRegistry::instance().create("test.Recorder", *cls, nullptr);
    quiet->displayErrors(std::string("No URL set"));
    EXPECT_EQ(quiet->errorPopup, nullptr);
    EXPECT_FALSE(quiet->errorMessage.has_value());
    quiet->cleanup();
}

TEST_F(ViewTest, PointerEventsHoverPressDragAndReleaseTheNode)
{
    show(graph(Value::array({node("test.Recorder", "a", 90, 32)}), Value::array()));
    auto* a = byId("a");
    auto frame = [&](long long ms) { stage->enterFrame(ms); };
    auto frameShown = [&] {
        for (int i = 0; i < a->sprite->numChildren(); ++i)
            if (auto shape = std::dynamic_pointer_cast<platform::display::Shape>(a->sprite->getChildAt(i)))
                return shape->visible();
        return false;
    };
    // Hovering the body shows the selection frame; leaving hides it.
    stage->handleInput(testsupport::mouseMotion(130, 60));
    // The node stands at (90, 32), so the point (130, 60) is 40 right of and 28 below its corner
    // and hits the body.
    EXPECT_TRUE(frameShown());
    stage->handleInput(testsupport::mouseMotion(400, 300));
    EXPECT_FALSE(frameShown());

    // A click selects, a second click deselects.
    for (bool selected : {true, false}) {
        stage->handleInput(testsupport::mouseMotion(130, 60));
        stage->handleInput(testsupport::mouseButton(true, 130, 60));
        stage->handleInput(testsupport::mouseButton(false, 130, 60));
        EXPECT_EQ(a->get_selected(), selected);
        EXPECT_FALSE(logic::Node::dragging);
    }

    // Pressed and moved beyond the threshold: lifted into the drag layer where it was on the stage, it then
    // follows the pointer and drops on the grid of its canvas.
    stage->handleInput(testsupport::mouseButton(true, 130, 60));
    EXPECT_TRUE(logic::Node::dragging);
    // This move passes the threshold, but the lift happens in the next frame and uses the move up:
    // the node still stands at (90, 32), and later moves are measured from (180, 110).
    stage->handleInput(testsupport::mouseMotion(180, 110));
    frame(100);
    EXPECT_EQ(a->sprite->parent(), window->dragArea.get());
    EXPECT_EQ(onStage(*a->sprite).x, 90);
    EXPECT_EQ(onStage(*a->sprite).y, 32);
    // 50 further both ways, so the node follows from (90, 32) to (140, 82).
    stage->handleInput(testsupport::mouseMotion(230, 160));
    frame(200);
    EXPECT_EQ(onStage(*a->sprite).x, 140);
    EXPECT_EQ(onStage(*a->sprite).y, 82);
    stage->handleInput(testsupport::mouseButton(false, 230, 160));
    EXPECT_FALSE(logic::Node::dragging);
    EXPECT_EQ(a->sprite->parent(), canvas.get());
    // The grid is 90 by 32: 140 / 90 = 1.56 rounds to 2, giving 180, and 82 / 32 = 2.56 rounds to
    // 3, giving 96.
    EXPECT_EQ(a->sprite->x(), 180);
    EXPECT_EQ(a->sprite->y(), 96);
    EXPECT_FALSE(a->get_selected()) << "a drag is no click";
    // Released: the drag layer no longer follows, later frames and moves leave the node where it dropped.
    EXPECT_EQ(platform::display::Sprite::draggedSprite(), nullptr);
    stage->handleInput(testsupport::mouseMotion(20, 20));
    frame(300);
    EXPECT_EQ(a->sprite->x(), 180);
    EXPECT_EQ(a->sprite->y(), 96);
}

TEST_F(ViewTest, SnapGoesToTheNearestGridPointHalvesUp)
{
    // The step is 90 across and 32 down, and a half goes towards positive. -100 / 90 = -1.11 gives
    // -90, -16 / 32 = -0.5 gives 0 and -48 / 32 = -1.5 gives -32. Rounding halves away from zero
    // would turn the last two into -32 and -64.
    const struct {
        double x, y, sx, sy;
    } cases[] = {{100, 50, 90, 64}, {44, 15, 0, 0}, {-100, -16, -90, 0}, {-45, -48, 0, -32}};
    show(graph(Value::array({node("test.Pass", "a", 0, 0)}), Value::array()));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        auto* a = byId("a");
        a->sprite->setX(c.x);
        a->sprite->setY(c.y);
        a->snap();
        EXPECT_EQ(a->sprite->x(), c.sx);
        EXPECT_EQ(a->sprite->y(), c.sy);
    }
}

TEST_F(ViewTest, CurveCasesPlaceTheMarker)
{
    show(graph(Value::array({node("test.Pass", "a", 0, 0), node("test.Recorder", "b", 0, 0)}),
               Value::array({link("a", 0, "b", 1)})));
    logic::Link* l = cls->behaviorComponent->links.begin()->first;
    auto* a = byId("a");
    auto* b = byId("b");
    const int ps = components::Style::PORT_SIZE;
    // x1, y1 is the output end, x2, y2 the input end and cx, cy the expected marker. The marker is
    // the midpoint in all five cases, whichever way the curve runs: 100 and 300 give 200, 50 and
    // 90 give 70.
    const struct {
        const char* name;
        double x1, y1, x2, y2, cx, cy;
    } cases[] = {
        {"forward", 100, 50, 300, 90, 200, 70},
        {"short forward gap", 100, 50, 110, 90, 105, 70},
        {"input left and below", 200, 50, 100, 90, 150, 70},
        {"input left and above", 200, 50, 100, 10, 150, 30},
        {"gap of exactly 24", 100, 50, 124, 90, 112, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a->sprite->setX(0);
        a->sprite->setY(0);
        b->sprite->setX(0);
        b->sprite->setY(0);
        // The curve starts two port sizes right of and one below the output sprite's corner, and
        // ends at the input sprite's left edge, one port size down. Taking those offsets off here
        // puts the ends exactly on the table's points, as both nodes stand at 0.
        a->outputs[0]->sprite->setX(c.x1 - 2 * ps);
        a->outputs[0]->sprite->setY(c.y1 - ps);
        b->inputs[1]->sprite->setX(c.x2);
        b->inputs[1]->sprite->setY(c.y2 - ps);
        l->render();
        EXPECT_EQ(l->center.x, c.cx);
        EXPECT_EQ(l->center.y, c.cy);
        EXPECT_EQ(l->indicator->x(), c.cx);
    }
    // A self link loops 80 below its output.
    auto self = logic::Link::create();
    // This link is set up by hand and is added neither to the ports' lists nor to the component,
    // so it is rendered and cleaned up explicitly. Centre x is the midpoint of 200 and 100; centre
    // y is the output's 50 plus 80.
    self->set_input(b->inputs[0].get());
    self->output = b->outputs[0].get();
    self->makeRenderable(canvas.get());
    b->outputs[0]->sprite->setX(200 - 2 * ps);
    b->outputs[0]->sprite->setY(50 - ps);
    b->inputs[0]->sprite->setX(100);
    b->inputs[0]->sprite->setY(60 - ps);
    self->render();
    EXPECT_EQ(self->center.x, 150);
    EXPECT_EQ(self->center.y, 130);
    self->cleanup();
}

TEST_F(ViewTest, ClickMapNamesEachLinkExactlyAndNeverTheBackground)
{
    show(graph(
        Value::array({node("test.Pass", "a", 0, 0), node("test.Pass", "b", 270, 0), node("test.Pass", "c", 270, 160)}),
        Value::array({link("a", 0, "b", 0), link("a", 0, "c", 0)})));
    // The map is a picture in which each link has its own colour, and linkAt reads that picture.
    // It has to be rendered after the views are placed and before the first lookup.
    canvas->renderClickMap();
    logic::Link* toB = byId("b")->inputs[0]->links[0].get();
    logic::Link* toC = byId("c")->inputs[0]->links[0].get();
    // p2 is the input end. Ten pixels left of it the two curves have parted, though both start at
    // the same output.
    EXPECT_EQ(canvas->linkAt(toB->p2.x - 10, toB->p2.y), toB);
    EXPECT_EQ(canvas->linkAt(toC->p2.x - 10, toC->p2.y), toC);
    EXPECT_EQ(canvas->linkAt(5, 300), nullptr);
    EXPECT_EQ(canvas->clickMap->getPixel(0, 0), 0x00FF00u);
    testsupport::LogCapture logs;
    EXPECT_TRUE(canvas->deleteLinkAt(toC->p2.x - 10, toC->p2.y));
    EXPECT_TRUE(logs.contains("found link to delete:"));
    EXPECT_TRUE(byId("c")->inputs[0]->links.empty());
    // A port id is the node id, then i or o, then the index, so ci0 is the first input of c. Its
    // absence shows that the link left the saved document too.
    EXPECT_EQ(saved().find("ci0"), std::string::npos);
}

TEST_F(ViewTest, LinkIdsAreUniqueAndNeverTheClickMapBackground)
{
    std::vector<logic::LinkPtr> links;
    std::set<int> ids;
    // The links stay in the vector, so 20000 are alive at once and no id can come back from a
    // freed one. The set drops duplicates: a smaller set would mean that two links share an id and
    // could not be told apart on the click map.
    for (int i = 0; i < 20000; ++i) {
        links.push_back(logic::Link::create());
        ids.insert(links.back()->linkId);
        EXPECT_NE(links.back()->linkId, 0x00FF00);
    }
    EXPECT_EQ(ids.size(), links.size());
}

TEST_F(ViewTest, DragRulesOfALinkFromAPort)
{
    show(graph(Value::array({node("test.Recorder", "a", 90, 0), node("test.Recorder", "b", 270, 0),
                             node("test.Pass", "p", 90, 160)}),
               Value::array({link("a", 0, "b", 0)})));
    struct Case {
        const char* name;
        logic::Port* from;
        logic::Port* to;
        bool accepted;
    };
    auto* a = byId("a");
    auto* b = byId("b");
    auto* p = byId("p");
    // The cases run in order on one graph, and accepted links stay for the next ones. The
    // duplicates repeat the link read from the graph. Direction matters for a node's own ports:
    // output 0 to its own input 1 makes a self link, while the drag begun at its own input 2 is
    // refused.
    const Case cases[] = {
        {"output to input", a->outputs[0].get(), b->inputs[1].get(), true},
        {"input to output", b->inputs[2].get(), a->outputs[0].get(), true},
        {"output to output", a->outputs[0].get(), b->outputs[0].get(), false},
        {"input to input", a->inputs[0].get(), b->inputs[0].get(), false},
        {"own pass-through input", p->outputs[0].get(), p->inputs[0].get(), false},
        {"own terminal input: a self link", a->outputs[0].get(), a->inputs[1].get(), true},
        {"own output from an input", a->inputs[2].get(), a->outputs[0].get(), false},
        {"duplicate", a->outputs[0].get(), b->inputs[0].get(), false},
        {"duplicate the other way", b->inputs[0].get(), a->outputs[0].get(), false},
    };
    // The middle of a port's handle on the stage.
    auto at = [](logic::Port* port) {
        const double half = logic::Port::textureSize() / 2.0;
        auto g = port->sprite->localToGlobal({half, half});
        return std::pair<int, int>(static_cast<int>(g.x), static_cast<int>(g.y));
    };
    auto pointer = [&](int x, int y) { stage->handleInput(testsupport::mouseMotion(x, y)); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = cls->behaviorComponent->links.size();
        auto [fx, fy] = at(c.from);
        auto [tx, ty] = at(c.to);
        pointer(fx, fy);
        stage->handleInput(testsupport::mouseButton(true, fx, fy));
        ASSERT_NE(logic::Link::pendingLink, nullptr);
        EXPECT_FALSE(logic::Node::dragging) << "a press on a port drags a link, not the node";
        auto pending = logic::Link::pendingLink;
        pointer(200, 300);
        // p1 is the output end and p2 the input end. A drag from an input leaves p1 free; one from
        // an output leaves p2 free.
        EXPECT_DOUBLE_EQ(c.from->flow == logic::Port::INPUT ? pending->p1.x : pending->p2.x, 200)
            << "the free end follows the pointer";
        pointer(tx, ty);
        stage->handleInput(testsupport::mouseButton(false, tx, ty));
        EXPECT_EQ(logic::Link::pendingLink, nullptr);
        EXPECT_EQ(cls->behaviorComponent->links.size(), before + (c.accepted ? 1 : 0));
        if (c.accepted) {
            logic::Port* in = c.from->flow == logic::Port::INPUT ? c.from : c.to;
            logic::Port* out = c.from->flow == logic::Port::INPUT ? c.to : c.from;
            ASSERT_FALSE(in->links.empty());
            EXPECT_EQ(in->links.back()->output, out);
            EXPECT_NE(saved().find(Json::stringify(Value{{"input_id", in->get_id()}, {"output_id", out->get_id()}})),
                      std::string::npos);
        }
        pointer(200, 300);
    }
    // Released over empty canvas: discarded, and the stage no longer moves it.
    size_t before = cls->behaviorComponent->links.size();
    auto [ox, oy] = at(a->outputs[0].get());
    pointer(ox, oy);
    stage->handleInput(testsupport::mouseButton(true, ox, oy));
    // A weak_ptr does not keep the link alive, so expired() below shows that the last owner let
    // go.
    std::weak_ptr<logic::Link> discarded = logic::Link::pendingLink;
    pointer(200, 300);
    stage->handleInput(testsupport::mouseButton(false, 200, 300));
    EXPECT_EQ(logic::Link::pendingLink, nullptr);
    EXPECT_EQ(cls->behaviorComponent->links.size(), before);
    EXPECT_TRUE(discarded.expired()) << "nothing holds the discarded link, the stage's listeners included";
}

TEST_F(ViewTest, DragLiftsDownstreamNodesAloneWithShiftAndTheDropReSorts)
{
    Value nodes = Value::array({node("test.Pulse", "p", 0, 0),
                                node("test.Recorder", "up", 270, 0, Value{{"tag", "up"}, {"quiet", true}}),
                                node("test.Recorder", "down", 270, 192, Value{{"tag", "down"}, {"quiet", true}}),
                                node("test.Pulse", "q", 90, 96)});
    show(graph(nodes, Value::array({link("p", 0, "up", 0), link("p", 0, "down", 0)})));
    auto* p = byId("p");
    // p goes to (180, 128) and takes up from (270, 0) to (450, 128) and down from (270, 192) to
    // (450, 320). q stays at x 90, now left of p.
    drag(p, 10, 10, 180, 128);
    EXPECT_EQ(p->sprite->x(), 180);
    EXPECT_EQ(p->sprite->y(), 128);
    EXPECT_EQ(byId("up")->sprite->x(), 450) << "downstream nodes follow";
    EXPECT_EQ(byId("down")->sprite->y(), 320);
    EXPECT_EQ(cls->triggers[0]->get_id(), "q") << "the dragged trigger now polls after the one to its left";

    // Alone with Shift: "down" moves above "up", and the output's link order follows.
    ui::KeyHandler::shiftDown = true;
    auto* down = byId("down");
    // down goes from 320 to -80, which is -2.5 steps of 32 and snaps to -64. That is above up at
    // 128, so p's output serves down first, although up was linked first.
    drag(down, 0, 0, 0, -400);
    EXPECT_EQ(byId("up")->sprite->y(), 128);
    EXPECT_LT(down->sprite->y(), 0);
    p->evaluateOutputs(entity, 1, 0);
    EXPECT_EQ(hitTags(), (std::vector<std::string>{"down", "up"}));

    // A press and release without moving toggles the selection.
    down->onMouseDown(5, 5);
    down->onMouseUp();
    EXPECT_TRUE(down->get_selected());
    down->onMouseDown(5, 5);
    down->onMouseUp();
    EXPECT_FALSE(down->get_selected());
}

TEST_F(ViewTest, LinksOfALiftedNodeFollowItInTheDragLayerAndReturnBelowTheNodes)
{
    Value nodes = Value::array({node("test.Pulse", "up", 0, 0), node("test.Pass", "mid", 180, 0),
                                node("test.Recorder", "end", 360, 0, Value{{"quiet", true}}),
                                node("test.Recorder", "side", 360, 160, Value{{"quiet", true}})});
    show(graph(nodes, Value::array({link("up", 0, "mid", 0), link("mid", 0, "end", 0), link("up", 0, "side", 0)})));
    auto* mid = byId("mid");
    logic::Link* in = mid->inputs[0]->links[0].get();
    logic::Link* out = mid->outputs[0]->links[0].get();
    logic::Link* aside = byId("side")->inputs[0]->links[0].get();
    const auto fixedEnd = in->p1;

    stage->handleInput(testsupport::mouseMotion(200, 10));
    mid->onMouseDown(200, 10);
    stage->handleInput(testsupport::mouseMotion(200, 40));
    mid->tick(200, 40);
    // The node and the one downstream of it are lifted; so are the links that must follow them.
    EXPECT_TRUE(mid->poppedOut);
    EXPECT_TRUE(byId("end")->poppedOut);
    EXPECT_FALSE(byId("up")->poppedOut);
    EXPECT_EQ(in->sprite->parent(), window->dragArea.get());
    // The value names the end that was lifted: mid holds the link's input, while its output end
    // stays with up on the canvas.
    EXPECT_EQ(in->poppedOut, std::optional<std::string>("input"));
    EXPECT_EQ(out->sprite->parent(), window->dragArea.get());
    EXPECT_EQ(aside->sprite->parent(), canvas.get()) << "a link between two nodes left on the canvas stays";

    // The fixed end of the upstream link stays where its port is on the canvas while the drag layer moves.
    stage->handleInput(testsupport::mouseMotion(260, 100));
    // The pointer went on by 60 both ways since the lift at (200, 40), so the layer stands at (60,
    // 60). The link is drawn in the layer's coordinates, so its fixed end must shift by -60 to
    // stay put on the stage.
    mid->tick(260, 100);
    auto layerAt = onStage(*window->dragArea);
    EXPECT_EQ(layerAt.x, 60);
    EXPECT_EQ(layerAt.y, 60);
    EXPECT_DOUBLE_EQ(in->p1.x + layerAt.x, fixedEnd.x);
    EXPECT_DOUBLE_EQ(in->p1.y + layerAt.y, fixedEnd.y);

    mid->onMouseUp();
    int lowestNode = canvas->numChildren();
    for (const char* id : {"up", "mid", "end", "side"})
        lowestNode = std::min(lowestNode, canvas->getChildIndex(byId(id)->sprite.get()));
    for (logic::Link* l : {in, out}) {
        EXPECT_EQ(l->sprite->parent(), canvas.get());
        EXPECT_LT(canvas->getChildIndex(l->sprite.get()), lowestNode) << "below every node";
        EXPECT_FALSE(l->poppedOut);
    }
    EXPECT_FALSE(byId("end")->poppedOut);
    EXPECT_EQ(byId("end")->sprite->parent(), canvas.get());
    // end was carried from (360, 0) to (420, 60): 420 / 90 = 4.67 rounds to 5, giving 450, and 60
    // / 32 = 1.88 rounds to 2, giving 64.
    EXPECT_EQ(byId("end")->sprite->x(), 450);
    EXPECT_EQ(byId("end")->sprite->y(), 64);
    EXPECT_DOUBLE_EQ(in->p2.x, mid->inputs[0]->sprite->x() + mid->sprite->x());
}

TEST_F(ViewTest, PropertyPopUpFollowsTheSelectionAndADragClosesIt)
{
    show(graph(Value::array({node("test.Recorder", "a", 0, 0), node("test.Recorder", "b", 270, 0)}), Value::array()));
    auto* a = byId("a");
    auto* b = byId("b");
    auto click = [](logic::Node* n) {
        n->onMouseDown(5, 5);
        n->onMouseUp();
    };
    click(a);
    ASSERT_NE(ui::Workbench::nodeProps, nullptr);
    EXPECT_TRUE(ui::Workbench::nodeProps->isOpen());
    EXPECT_EQ(ui::Workbench::nodeProps->node().get(), a);
    EXPECT_EQ(canvas->get_selectedNode(), a);

    // Selecting another node closes the first one's pop-up and deselects it.
    auto first = ui::Workbench::nodeProps;
    click(b);
    EXPECT_FALSE(first->isOpen());
    EXPECT_FALSE(a->get_selected());
    EXPECT_TRUE(b->get_selected());
    EXPECT_EQ(ui::Workbench::nodeProps->node().get(), b);

    // A second click on the selected node closes its pop-up and deselects it.
    click(b);
    EXPECT_EQ(ui::Workbench::nodeProps, nullptr);
    EXPECT_FALSE(b->get_selected());

    // A drag of the selected node closes the pop-up as soon as it moves; the node stays selected.
    click(a);
    auto open = ui::Workbench::nodeProps;
    drag(a, 10, 10, 90, 0);
    EXPECT_FALSE(open->isOpen());
    EXPECT_EQ(ui::Workbench::nodeProps, nullptr);
    EXPECT_TRUE(a->get_selected());

    // A node taken off its canvas is no longer its selected node.
    click(b);
    // b is selected and has its pop-up open, so cleanup must take back both; otherwise the canvas
    // would go on naming a node that has left it.
    b->cleanup();
    EXPECT_EQ(canvas->get_selectedNode(), nullptr);
    EXPECT_EQ(ui::Workbench::nodeProps, nullptr);
}

TEST_F(ViewTest, SelectModeLeavesNodesDeafAndDeletingALinkClosesTheWheel)
{
    show(graph(Value::array({node("test.Pulse", "a", 0, 0), node("test.Recorder", "b", 270, 0)}),
               Value::array({link("a", 0, "b", 0)})));
    auto* a = byId("a");
    ui::Workbench::selectMode = true;
    testsupport::LogCapture logs;
    stage->handleInput(testsupport::mouseMotion(40, 30));
    stage->handleInput(testsupport::mouseButton(true, 40, 30));
    EXPECT_FALSE(logic::Node::dragging);
    EXPECT_TRUE(logs.contains("skip clicks while selecting"));
    a->onMouseUp();
    EXPECT_TRUE(logs.contains("skip clicks up while selecting"));
    EXPECT_FALSE(a->get_selected());
    stage->handleInput(testsupport::mouseButton(false, 40, 30));
    ui::Workbench::selectMode = false;

    auto wheel = components::WheelMenu::create(canvas.get(), 4);
    ui::Workbench::wheelMenu = wheel;
    byId("b")->inputs[0]->links[0]->cleanup();
    EXPECT_EQ(ui::Workbench::wheelMenu, nullptr);
    EXPECT_EQ(wheel->parent(), nullptr);
}

TEST_F(ViewTest, ANodeWhoseBundleChangedDuringTheDragGoesIntoItWithItsLinkedNodes)
{
    show(graph(Value::array({node("logic.NodeGroup", "g", 0, 0), node("test.Pulse", "p", 270, 0),
                             node("test.Recorder", "r", 540, 0, Value{{"quiet", true}})}),
               Value::array({link("p", 0, "r", 0)})));
    auto* p = byId("p");
    p->onMouseDown(300, 40);
    p->tick(400, 140);
    // The editor drops it on the bundle meanwhile.
    p->set_group(std::string("g"));
    // The release finds p in another group than at the press and takes the downstream r into the
    // bundle too, in place of a normal drop on the grid: 300 is the x of the press and no multiple
    // of 90.
    p->onMouseUp();
    EXPECT_EQ(p->get_group(), std::optional<std::string>("g"));
    EXPECT_EQ(byId("r")->get_group(), std::optional<std::string>("g")) << "the linked node comes along";
    EXPECT_EQ(p->sprite->x(), 300) << "back at the place the press began";
    EXPECT_NE(saved().find(R"("group":"g")"), std::string::npos);
}

TEST_F(ViewTest, HighlightsEndOnlyWhenMoreThanSixTenthsOfASecondOld)
{
    // The manual clock counts milliseconds and think takes seconds, so the highlights are lit at
    // 10.0 s. At 10.6 they are exactly 0.6 s old and stay; at 10.601 they go.
    platform::app::Clock::useManualClock(10000);
    app::Builder::live = true;
    show(graph(Value::array({node("test.Pass", "a", 0, 0), node("test.Recorder", "b", 270, 0, Value{{"quiet", true}})}),
               Value::array({link("a", 0, "b", 0)})));
    logic::Link* l = cls->behaviorComponent->links.begin()->first;
    auto* a = byId("a");
    a->evaluate(entity, 5, 0);
    a->evaluate(entity, 5, 0);
    EXPECT_EQ(logic::LiveMode::liveNodes.size(), 2u) << "a node evaluated twice in a frame is listed once";
    EXPECT_TRUE(l->highlight);
    EXPECT_EQ(l->indicatorLabel->get_text(), "5");
    logic::LiveMode::think(10.6);
    EXPECT_TRUE(l->highlight) << "exactly 0.6 s old stays lit";
    logic::LiveMode::think(10.601);
    EXPECT_FALSE(l->highlight);
    EXPECT_FALSE(l->indicator->visible());
    EXPECT_TRUE(logic::LiveMode::liveNodes.empty());
    EXPECT_EQ(l->liveStamp, -1);
    a->evaluate(entity, 1, 0);
    logic::LiveMode::reset();
    EXPECT_TRUE(logic::LiveMode::liveLinks.empty());
    // A node cleaned up while lit leaves the list.
    a->evaluate(entity, 1, 0);
    // a and b are both listed, and after this cleanup a is left alone. A list that kept b would
    // have a later think work on a node that is gone.
    byId("b")->cleanup();
    EXPECT_EQ(logic::LiveMode::liveNodes.size(), 1u);
    platform::app::Clock::useRealClock();
}

TEST_F(ViewTest, OneCanvasAgainstItsReference)
{
    static auto context = platform::display::HeadlessGlContext::create();
    ASSERT_NE(context, nullptr) << "no GL context";
    context->makeCurrent();
    stage->setColor(components::Style::PANEL);
    // The label format and the node textures are kept in statics, so an earlier test may have made
    // them. Dropping them here makes this test build its own, after the context is current and the
    // style is set.
    components::Label::format.reset();
    logic::Node::textureRect.reset();
    logic::Node::textureRound.reset();
    app::Builder::live = true;
    Value nodes = Value::array({
        node("logic.NodeGroup", "g", 90, 32, Value{{"inputCount", 2}, {"outputCount", 1}, {"name", "Bundle"}}),
        inside("logic.NodeGroupInput", "in0", "g", "jump force"),
        inside("logic.NodeGroupInput", "in1", "g", "run"),
        node("test.Recorder", "r", 270, 0, Value{{"tag", "counter"}, {"quiet", true}, {"name", "Recorder"}}),
        node("test.Pass", "s", 270, 192, Value{{"name", "Pass"}}),
    });
    // gi0 and gi1 are the ids of the bundle's two input ports; they tie in0 to the first and in1
    // to the second.
    nodes[1]["portId"] = "gi0";
    nodes[2]["portId"] = "gi1";
    show(graph(nodes, Value::array({link("g", 0, "r", 0), link("g", 0, "r", 2), link("r", 0, "s", 0),
                                    link("s", 0, "r", 1), link("s", 0, "s", 0)})));
    byId("r")->set_status(std::string("ready"));
    byId("r")->set_selected(true);
    // Sends 12 from the bundle in live mode, so its two links into r are lit with the value in the
    // picture. drawAll then brings the views up to date before rendering.
    static_cast<logic::Node*>(byId("g"))->evaluateOutputs(entity, 12, 0);
    components::Component::drawAll();
    platform::display::Renderer renderer;
    testsupport::expectGolden(renderer, *stage, 480, 320, std::string(QUARVEL_FIXTURES) + "/logic/canvas.png");
}

} // namespace
} // namespace graphtest
