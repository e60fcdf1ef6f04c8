// The display tree: event phases through it, stage membership and its events, child lists, transforms and bounds.
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "support/EventRecorder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::display;
using platform::events::Event;
using platform::events::EventDispatcher;
using platform::events::EventPhase;
using platform::events::Listener;
using platform::events::MouseEvent;
using testsupport::EventRecorder;

namespace {

SpritePtr named(const std::string& name)
{
    auto s = Sprite::create();
    s->setName(name);
    return s;
}

// Only a fill is set, with no line style, so the bounds are exactly the given rectangle; a stroke
// would widen them by half its thickness. The coordinates lie in the shape's own space, and the
// shape itself is not moved.
ShapePtr rectShape(double x, double y, double w, double h)
{
    auto shape = Shape::create();
    shape->graphics()->beginFill(0xFF0000);
    shape->graphics()->drawRect(x, y, w, h);
    shape->graphics()->endFill();
    return shape;
}

// stage > a > b > c
struct Chain {
    // Members are initialised in the order they are declared, so all four nodes exist before the
    // constructor body links them. The shared pointers also keep each node alive for as long as
    // the chain.
    StagePtr stage = Stage::create(200, 100);
    SpritePtr a = named("a");
    SpritePtr b = named("b");
    SpritePtr c = named("c");
    Chain()
    {
        stage->addChild(a);
        a->addChild(b);
        b->addChild(c);
    }
};

} // namespace

TEST(DisplayDispatch, PhasesPrioritiesAndStops)
{
    struct Case {
        const char* name;
        bool bubbles;
        std::string stopAt; // "node:phase:priority" where the listener stops, or empty
        bool immediate;
        std::vector<std::string> expected;
    };
    // The full route: capture from the stage down to b, then the target, then bubbling back up.
    // Within a node the higher priority comes first, so b:capture:2 precedes b:capture:0 although
    // it is registered later.
    const std::vector<std::string> all = {"stage:capture:0", "a:capture:0",   "b:capture:2", "b:capture:0",
                                          "c:target:1",      "c:target:0",    "b:bubble:0",  "a:bubble:5",
                                          "a:bubble:0",      "stage:bubble:0"};
    // The two kinds of stop differ in the rest of the current node. Stopping at b:capture:2 with
    // stopPropagation still lets b:capture:0 run and then cuts off c, which gives four entries;
    // the immediate form also drops b:capture:0 and gives three.
    const Case cases[] = {
        {"bubbling event passes every node", true, "", false, all},
        {"non-bubbling event ends at the target",
         false,
         "",
         false,
         {"stage:capture:0", "a:capture:0", "b:capture:2", "b:capture:0", "c:target:1", "c:target:0"}},
        {"stopPropagation in capture finishes the node",
         true,
         "b:capture:2",
         false,
         {"stage:capture:0", "a:capture:0", "b:capture:2", "b:capture:0"}},
        {"stopImmediatePropagation in capture skips the node's rest",
         true,
         "b:capture:2",
         true,
         {"stage:capture:0", "a:capture:0", "b:capture:2"}},
        {"stop at the target still runs its other listener",
         true,
         "c:target:1",
         false,
         {"stage:capture:0", "a:capture:0", "b:capture:2", "b:capture:0", "c:target:1", "c:target:0"}},
        {"stop in bubble after the higher priority",
         true,
         "a:bubble:5",
         false,
         {"stage:capture:0", "a:capture:0", "b:capture:2", "b:capture:0", "c:target:1", "c:target:0", "b:bubble:0",
          "a:bubble:5", "a:bubble:0"}},
        {"immediate stop in bubble",
         true,
         "a:bubble:5",
         true,
         {"stage:capture:0", "a:capture:0", "b:capture:2", "b:capture:0", "c:target:1", "c:target:0", "b:bubble:0",
          "a:bubble:5"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Chain t;
        std::vector<std::string> log;
        auto add = [&](EventDispatcher& node, const std::string& name, bool capture, int priority) {
            // name and priority are parameters of add and are gone once it returns, while the
            // listener runs later, so they are captured by value. log and tc outlive the dispatch
            // and can be captured by reference.
            auto fn = [&log, &tc, name, priority](Event& e) {
                std::string phase = e.eventPhase() == EventPhase::CAPTURING_PHASE ? "capture"
                                    : e.eventPhase() == EventPhase::AT_TARGET     ? "target"
                                                                                  : "bubble";
                std::string line = name + ":" + phase + ":" + std::to_string(priority);
                log.push_back(line);
                if (line == tc.stopAt) {
                    if (tc.immediate)
                        e.stopImmediatePropagation();
                    else
                        e.stopPropagation();
                }
            };
            node.addEventListener("ping", Listener::function(fn), capture, priority);
        };
        // On a and b the priority 0 listeners are registered before the higher ones, so a dispatch
        // in plain registration order would fail the comparison.
        add(*t.stage, "stage", true, 0);
        add(*t.stage, "stage", false, 0);
        add(*t.a, "a", true, 0);
        add(*t.a, "a", false, 0);
        add(*t.a, "a", false, 5);
        add(*t.b, "b", true, 0);
        add(*t.b, "b", true, 2);
        add(*t.b, "b", false, 0);
        // The target's own registrations of both phases run at the target, in priority order.
        add(*t.c, "c", true, 1);
        add(*t.c, "c", false, 0);
        Event e("ping", tc.bubbles);
        t.c->dispatchEvent(e);
        EXPECT_EQ(log, tc.expected);
    }
}

TEST(DisplayDispatch, DuplicatesAndChangesDuringDispatch)
{
    Chain t;
    std::vector<std::string> log;
    auto first = Listener::function(&log, "first", [&](Event&) { log.push_back("first"); });
    Listener late = Listener::function(&log, "late", [&](Event&) { log.push_back("late"); });
    Listener victim = Listener::function(&log, "victim", [&](Event&) { log.push_back("victim"); });
    // Runs on a during bubbling, ahead of victim, which is registered after it. Removing victim
    // takes effect at once, so it is skipped in this dispatch, while late has to wait for the next
    // one.
    Listener remover = Listener::function(&log, "remover", [&](Event&) {
        log.push_back("remover");
        t.a->removeEventListener("ping", victim);
        t.a->addEventListener("ping", late);
    });
    // The same listener twice on one node and phase counts once; on another node it is a separate registration.
    t.c->addEventListener("ping", first);
    t.c->addEventListener("ping", first);
    t.a->addEventListener("ping", remover);
    t.a->addEventListener("ping", victim);

    Event e("ping", true);
    t.c->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "remover"}));

    log.clear();
    // On this pass the remover repeats both changes: victim is already gone and late is already
    // registered, so neither call alters the list and late runs just once.
    t.c->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "remover", "late"}));
}

TEST(DisplayDispatch, ReDispatchRetargetsAndRestores)
{
    Chain t;
    auto other = named("other");
    std::vector<std::string> log;
    Event* seen = nullptr;
    t.c->addEventListener("change", Listener::function([&](Event& e) {
                              // The outer dispatch is stopped before the inner one begins. The
                              // inner one must start with the flag cleared, as other logs running,
                              // and give it back set afterwards, as c then logs stopped.
                              e.stopPropagation();
                              other->dispatchEvent(e);
                              // Back in the outer dispatch: its state is restored.
                              log.push_back(std::string("after:") + (e.currentTarget() == t.c.get() ? "c" : "?") +
                                            (e.isPropagationStopped() ? ":stopped" : ":running"));
                          }));
    other->addEventListener("change", Listener::function([&](Event& e) {
                                seen = &e;
                                log.push_back(std::string("other:") + (e.target() == other.get() ? "target" : "?") +
                                              (e.isPropagationStopped() ? ":stopped" : ":running"));
                            }));
    // Logs only if the stop made on c were lost in the nested dispatch; the expected list has no
    // b.
    t.b->addEventListener("change", Listener::function([&](Event&) { log.push_back("b"); }));
    Event e("change", true);
    t.c->dispatchEvent(e);
    EXPECT_EQ(&e, seen) << "the very same object is delivered";
    EXPECT_EQ(log, (std::vector<std::string>{"other:target:running", "after:c:stopped"}));
}

TEST(DisplayStage, AddedToStageIsSynchronousParentsFirstWithTheWholeSubtreeStaged)
{
    auto stage = Stage::create();
    auto p = named("p");
    auto q = named("q");
    auto r = named("r");
    auto s = named("s");
    // The tree is p over q and s, with r below q. Events are expected depth first, p, q, r, s, not
    // level by level, which would put s before r.
    p->addChild(q);
    q->addChild(r);
    p->addChild(s);
    EXPECT_EQ(r->stage(), nullptr);

    EventRecorder rec;
    // The range-for keeps the temporary vector alive until the loop ends, so binding references to
    // its pairs is valid.
    for (auto& [node, name] : std::vector<std::pair<SpritePtr, std::string>>{{p, "p"}, {q, "q"}, {r, "r"}, {s, "s"}})
        rec.listen(*node, name, {Event::ADDED, Event::ADDED_TO_STAGE, Event::REMOVED_FROM_STAGE, Event::REMOVED});
    bool subtreeStagedEarly = false;
    // Reads the stage of r, two levels down, while p is being told and before r has had its own
    // event. It is true only if the stage is set on the whole subtree before the first of these
    // events goes out.
    p->addEventListener(Event::ADDED_TO_STAGE,
                        Listener::function([&](Event&) { subtreeStagedEarly = r->stage() == stage.get(); }));
    stage->addChild(p);
    // Only p gains a parent here, so only p reports added; its descendants report just the new
    // stage.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"added@p", "addedToStage@p", "addedToStage@q", "addedToStage@r",
                                                 "addedToStage@s"}));
    EXPECT_TRUE(subtreeStagedEarly);

    // Removal: the events come while the child is still on the list, then the stage is cleared.
    rec.clear();
    // Checked from r, whose turn comes after p and q, so it also shows that p keeps its parent
    // while the deeper nodes are being told.
    bool stillOnList = false;
    r->addEventListener(Event::REMOVED_FROM_STAGE, Listener::function([&](Event&) {
                            stillOnList = r->stage() == stage.get() && p->parent() == stage.get();
                        }));
    EXPECT_EQ(stage->removeChild(p), p);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"removed@p", "removedFromStage@p", "removedFromStage@q",
                                                 "removedFromStage@r", "removedFromStage@s"}));
    EXPECT_TRUE(stillOnList);
    EXPECT_EQ(p->stage(), nullptr);
    EXPECT_EQ(r->stage(), nullptr);
    EXPECT_EQ(p->parent(), nullptr);
}

// Raw insertion sets the parent link and the list entry but leaves the stage unset and sends no
// events, even below a node that is on stage.
TEST(DisplayStage, RawInsertionSendsNothingUntilItsRootIsAddedNormally)
{
    auto stage = Stage::create();
    auto onStage = named("onStage");
    stage->addChild(onStage);
    auto light = named("light");
    auto leaf = named("leaf");
    EventRecorder rec;
    rec.listen(*light, "light", {Event::ADDED, Event::ADDED_TO_STAGE});
    rec.listen(*leaf, "leaf", {Event::ADDED, Event::ADDED_TO_STAGE});

    EXPECT_EQ(light->insertChildRaw(leaf, 0), leaf);
    EXPECT_EQ(onStage->insertChildRaw(light, 0), light);
    EXPECT_TRUE(rec.log.empty());
    // light now hangs below a staged node, yet its own stage is null. contains follows the tree
    // links instead, so the stage does find leaf.
    EXPECT_EQ(light->stage(), nullptr);
    EXPECT_EQ(leaf->parent(), light.get());
    EXPECT_TRUE(stage->contains(leaf.get()));

    // An explicit stage works while the object has none of its own.
    leaf->setStage(stage.get());
    EXPECT_EQ(leaf->stage(), stage.get());

    // Taken off raw-inserted and added the ordinary way, the whole subtree hears of the stage.
    auto normal = named("normal");
    stage->addChild(normal);
    // Moves light out of onStage and under a staged parent by the ordinary route. leaf is told of
    // the stage as well, although setStage had already given it that same stage.
    normal->addChild(light);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"added@light", "addedToStage@light", "addedToStage@leaf"}));
    EXPECT_EQ(leaf->stage(), stage.get());
    EXPECT_EQ(onStage->numChildren(), 0);

    testsupport::LogCapture logs;
    EXPECT_EQ(light->insertChildRaw(named("x"), 5), nullptr);
    EXPECT_TRUE(logs.contains("Invalid index position 5"));
}

TEST(DisplayContainer, ChildListOperations)
{
    auto root = named("root");
    auto a = named("a");
    auto b = named("b");
    auto c = named("c");
    root->addChild(a);
    root->addChild(b);
    root->addChildAt(c, 0); // bottom
    auto names = [&] {
        std::string out;
        for (const auto& child : root->children()) out += child->name();
        return out;
    };
    EXPECT_EQ(names(), "cab");
    root->addChild(c); // re-adding moves to the top
    EXPECT_EQ(names(), "abc");
    // The index is where a ends up once it has been taken out: with three children it is 2, the
    // last place, which turns abc into bca.
    root->setChildIndex(a, root->numChildren() - 1);
    EXPECT_EQ(names(), "bca");
    EXPECT_EQ(root->getChildIndex(c.get()), 1);
    EXPECT_EQ(root->getChildByName("b"), b);

    // Re-parenting removes from the old parent first.
    auto other = named("other");
    other->addChild(b);
    EXPECT_EQ(names(), "ca");
    EXPECT_EQ(b->parent(), other.get());

    // The refused calls below return null and must leave root's list as it was, which the check of
    // names after them confirms. The captured messages are not compared.
    testsupport::LogCapture logs;
    EXPECT_EQ(root->removeChild(b), nullptr) << "not a child: nothing removed";
    EXPECT_EQ(root->removeChild(nullptr), nullptr);
    EXPECT_EQ(root->addChild(root), nullptr);
    auto grand = named("grand");
    a->addChild(grand);
    // root holds a and a holds grand, so this would close a loop in which root is its own
    // ancestor.
    EXPECT_EQ(grand->addChild(root), nullptr) << "an ancestor cannot become a child";
    EXPECT_EQ(root->addChildAt(named("late"), 9), nullptr);
    EXPECT_EQ(root->getChildAt(7), nullptr);
    EXPECT_EQ(names(), "ca");

    EXPECT_TRUE(root->contains(root.get()));
    EXPECT_TRUE(root->contains(grand.get()));
    EXPECT_FALSE(root->contains(b.get()));

    root->removeChildren();
    EXPECT_EQ(root->numChildren(), 0);
    EXPECT_EQ(a->parent(), nullptr);
}

// Angles are reported above -180 and up to and including 180, by adding or taking away full turns:
// 190 - 360 = -170, 725 - 720 = 5, and -180 becomes 180.
TEST(DisplayTransform, RotationIsKeptInHalfOpenRange)
{
    struct Case {
        double in, out;
    };
    const Case cases[] = {{0, 0},   {180, 180}, {-180, 180}, {190, -170}, {-190, 170},
                          {360, 0}, {540, 180}, {-45, -45},  {725, 5}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.in);
        auto s = Sprite::create();
        s->setRotation(tc.in);
        EXPECT_NEAR(s->rotation(), tc.out, 1e-9);
    }
}

// Unscaled, the content spans x from -20 to 5 + 10 + 100 = 115 and y from -20 to 70, which gives
// 135 x 90. Scale multiplies these, with its sign ignored, and a quarter turn swaps them: scale 2
// and 90 degrees give 90 wide and 135 * 2 = 270 high.
TEST(DisplayTransform, BoundsAndSizeOfTransformedContainers)
{
    struct Case {
        const char* name;
        double scaleX, scaleY, rotation;
        double width, height;
    };
    // Content: a 100 x 50 rectangle at (10, 20) inside a child placed at (5, 0), plus a hidden 10 x 10 child at
    // (-20, -20): the hidden one counts.
    const Case cases[] = {
        {"plain", 1, 1, 0, 135, 90},         {"scaled", 2, 0.5, 0, 270, 45},           {"mirrored", -1, 1, 0, 135, 90},
        {"quarter turn", 1, 1, 90, 90, 135}, {"scaled and turned", 2, 1, 90, 90, 270},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto outer = Sprite::create();
        auto inner = Sprite::create();
        inner->setX(5);
        inner->addChild(rectShape(10, 20, 100, 50));
        outer->addChild(inner);
        auto hidden = rectShape(-20, -20, 10, 10);
        hidden->setVisible(false);
        outer->addChild(hidden);
        outer->setScaleX(tc.scaleX);
        outer->setScaleY(tc.scaleY);
        outer->setRotation(tc.rotation);
        outer->setX(300);
        EXPECT_NEAR(outer->width(), tc.width, 1e-6);
        EXPECT_NEAR(outer->height(), tc.height, 1e-6);
    }

    // Bounds in another object's space, and setting the size back through the scale.
    auto holder = Sprite::create();
    holder->setX(40);
    holder->setY(30);
    auto box = Sprite::create();
    box->addChild(rectShape(0, 0, 20, 10));
    box->setScaleX(3);
    holder->addChild(box);
    // box sits at the origin of holder, so its 20 units times scale 3 give 60 there; holder's own
    // offset of (40, 30) shows up only in the stage's space.
    auto r = box->getBounds(holder.get());
    EXPECT_EQ(r, platform::geom::Rectangle(0, 0, 60, 10));
    auto stage = Stage::create();
    stage->addChild(holder);
    EXPECT_EQ(box->getBounds(stage.get()), platform::geom::Rectangle(40, 30, 60, 10));
    // The new scale is the wanted size over the unscaled content size, 30 / 20 = 1.5, whatever the
    // scale was before; the height gives 40 / 10 = 4 in the same way.
    box->setWidth(30);
    EXPECT_NEAR(box->scaleX(), 1.5, 1e-9);
    box->setHeight(40);
    EXPECT_NEAR(box->scaleY(), 4, 1e-9);
    box->setScaleX(-2);
    box->setWidth(10);
    EXPECT_NEAR(box->scaleX(), -0.5, 1e-9) << "a mirrored object stays mirrored";

    auto empty = Sprite::create();
    // With no content the width is 0 and cannot serve as a divisor, so the scale stays at 1.
    empty->setWidth(50);
    EXPECT_EQ(empty->scaleX(), 1) << "nothing to scale: no change";
    EXPECT_EQ(empty->width(), 0);
}

TEST(DisplayTransform, LocalToGlobalThroughTheChain)
{
    auto stage = Stage::create();
    auto outer = Sprite::create();
    outer->setX(100);
    outer->setY(50);
    outer->setRotation(90);
    auto inner = Sprite::create();
    inner->setScaleX(2);
    inner->setX(10);
    outer->addChild(inner);
    stage->addChild(outer);
    auto g = inner->localToGlobal({5, 0});
    // (5,0) -> scale 2 -> (10,0) -> +10 -> (20,0) -> turn 90 clockwise -> (0,20) -> +(100,50).
    EXPECT_NEAR(g.x, 100, 1e-9);
    EXPECT_NEAR(g.y, 70, 1e-9);
    auto back = inner->globalToLocal(g);
    EXPECT_NEAR(back.x, 5, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);

    // A scroll rectangle shows its top-left corner at the origin.
    outer->setRotation(0);
    // The rectangle's corner (30, 0) is shifted to the object's origin, so that local point lands
    // at outer's own x of 100 instead of 130.
    outer->setScrollRect(platform::geom::Rectangle(30, 0, 100, 100));
    EXPECT_NEAR(outer->localToGlobal({30, 0}).x, 100, 1e-9);
}

// The cases share one tree and run in order, and some depend on earlier ones: the same position is
// only the same because x was just set to 3, and the change of y counts for nothing because child
// has been removed.
TEST(DisplayRender, ChangesMarkTheStageDirty)
{
    auto stage = Stage::create();
    auto parent = Sprite::create();
    auto child = Shape::create();
    parent->addChild(child);
    stage->addChild(parent);
    struct Case {
        const char* name;
        std::function<void()> change;
        bool dirty;
    };
    const Case cases[] = {
        {"position", [&] { child->setX(3); }, true},
        {"same position", [&] { child->setX(3); }, false},
        {"alpha", [&] { child->setAlpha(0.5); }, true},
        {"visibility", [&] { child->setVisible(false); }, true},
        {"drawing",
         [&] {
             // child is hidden by this point, and drawing into it still marks the stage dirty.
             child->graphics()->lineStyle(1);
             child->graphics()->drawCircle(0, 0, 4);
         },
         true},
        {"name only", [&] { child->setName("x"); }, false},
        {"removal", [&] { parent->removeChild(child); }, true},
        {"off-list change", [&] { child->setY(9); }, false},
        {"stage colour", [&] { stage->setColor(0); }, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Clears what the setup or the previous case left behind, so the flag reflects this one
        // change.
        stage->clearRenderDirty();
        tc.change();
        EXPECT_EQ(stage->isRenderDirty(), tc.dirty);
    }
}

TEST(DisplayRender, AssigningFiltersCopiesThem)
{
    auto stage = Stage::create();
    auto panel = Sprite::create();
    stage->addChild(panel);
    auto shadow = std::make_shared<DropShadowFilter>(4);
    std::vector<BitmapFilterPtr> list{shadow};
    panel->setFilters(list);
    ASSERT_EQ(panel->filters().size(), 1u);
    EXPECT_NE(panel->filters()[0], shadow) << "a copy, not the caller's filter";
    shadow->setDistance(20);
    EXPECT_EQ(std::static_pointer_cast<DropShadowFilter>(panel->filters()[0])->distance(), 4);
    list.clear();
    // An empty list removes the filters. The flag is cleared just before, so that only this
    // removal can have set it.
    stage->clearRenderDirty();
    panel->setFilters(list);
    EXPECT_TRUE(panel->filters().empty());
    EXPECT_TRUE(stage->isRenderDirty());
    EXPECT_EQ(panel->width(), 0) << "filters do not count in the size";
}
