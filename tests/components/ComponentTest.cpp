/*
 * Checks the draw queue that widgets share, then whole-pixel placement, child insertion and the
 * layout of nine-part rectangles. Changing a widget queues it once, and drawAll draws what is
 * queued, including widgets queued again during the pass, until the queue is empty. The queue is
 * static, so the fixture empties it first and tests clear their log between steps. Probes write
 * their names to that log, which shows both how often and in what order draws happen.
 */
#include "components/Component.h"

#include "components/SlicedRect.h"
#include "components/Style.h"
#include "platform/runtime/Error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace components;

namespace {

// Counts its draws and can poke another widget while it draws.
struct Probe : Component {
    // The log is a raw pointer owned by the fixture, so it must still exist whenever a probe is
    // drawn.
    explicit Probe(std::vector<std::string>* log, std::string name) : _log(log), _name(std::move(name)) { }
    void draw() override
    {
        Component::draw();
        _log->push_back(_name);
        if (poke) {
            // The target is taken out and cleared before it is changed, so a probe pokes once even
            // if it is drawn again.
            auto target = poke;
            poke = nullptr;
            target->set_width(target->get_width() + 1);
        }
    }
    std::shared_ptr<Component> poke;

private:
    std::vector<std::string>* _log;
    std::string _name;
};

struct DrawQueue : testing::Test {
    // Widgets queued by earlier tests would otherwise be drawn inside this test and spoil its
    // queue counts.
    void SetUp() override { Component::drawAll(); }
    std::vector<std::string> log;
};

} // namespace

TEST_F(DrawQueue, ManyInvalidationsOneDraw)
{
    auto a = Component::make<Probe>(nullptr, 0, 0, &log, "a");
    Component::drawAll();
    EXPECT_EQ(log, (std::vector<std::string>{"a"})) << "a widget made without a parent is drawn";
    log.clear();
    a->set_width(1);
    a->set_width(2);
    a->set_width(3);
    a->set_height(4);
    a->set_height(5);
    EXPECT_EQ(Component::queuedCount(), 1u);
    Component::drawAll();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    log.clear();
    // The setters above ended at 3 by 5, so this call changes nothing. set_width(3) below is just
    // as redundant but does queue.
    a->setSize(3, 5);
    EXPECT_EQ(Component::queuedCount(), 0u) << "setSize with the current size does nothing";
    a->set_width(3);
    EXPECT_EQ(Component::queuedCount(), 1u) << "set_width always queues";
    Component::drawAll();
    log.clear();
    Component::drawAll();
    EXPECT_TRUE(log.empty()) << "an unchanged frame draws nothing";
}

TEST_F(DrawQueue, InvalidateOnAWidgetMarksItForRenderingOnlyAndQueueDrawQueuesItsDraw)
{
    auto a = Component::make<Probe>(nullptr, 0, 0, &log, "a");
    Component::drawAll();
    log.clear();
    a->invalidate(); // the display object's own call, whatever type the caller holds
    EXPECT_EQ(Component::queuedCount(), 0u);
    EXPECT_TRUE(a->isRenderDirty());
    Component::drawAll();
    EXPECT_TRUE(log.empty());
    a->queueDraw();
    a->queueDraw();
    EXPECT_EQ(Component::queuedCount(), 1u);
    Component::drawAll();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(DrawQueue, RequeueDuringThePassDrawsAgainInTheSamePass)
{
    auto a = Component::make<Probe>(nullptr, 0, 0, &log, "a");
    auto b = Component::make<Probe>(nullptr, 0, 0, &log, "b");
    Component::drawAll();
    log.clear();
    a->set_width(1);
    b->set_width(1);
    b->poke = a; // b's draw changes a, which was already drawn
    Component::drawAll();
    // `a` is drawn, then `b` changes it, and the pass returns to `a` before it ends.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(Component::queuedCount(), 0u);
}

TEST_F(DrawQueue, QueueKeepsDroppedWidgetsAliveUntilThePass)
{
    std::weak_ptr<Component> watch;
    {
        auto a = Component::make<Probe>(nullptr, 0, 0, &log, "gone");
        // The weak pointer watches without owning, so after this block only the queue keeps the
        // widget alive.
        watch = a;
    }
    EXPECT_FALSE(watch.expired());
    Component::drawAll();
    EXPECT_EQ(log, (std::vector<std::string>{"gone"}));
    EXPECT_TRUE(watch.expired()) << "nothing survives the pass";
}

TEST_F(DrawQueue, WholePixelsEnabledAndParent)
{
    struct Case {
        double in, out;
    } cases[] = {{10.5, 11}, {-0.5, 0}, {2.4999, 2}, {-1.5, -1}};
    auto c = Component::make<Component>(nullptr, 0, 0);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.in);
        EXPECT_EQ(c->set_x(k.in), k.in);
        EXPECT_EQ(c->x(), k.out);
    }
    c->set_enabled(false);
    EXPECT_EQ(c->alpha(), 0.5);
    EXPECT_FALSE(c->mouseEnabled());
    EXPECT_FALSE(c->mouseChildren());
    c->set_enabled(true);
    EXPECT_EQ(c->alpha(), 1.0);

    auto parent = Component::make<Component>(nullptr, 0, 0);
    auto child = Component::make<Component>(parent.get(), 3, 4);
    EXPECT_EQ(child->parent(), parent.get());
    EXPECT_EQ(parent->numChildren(), 1);
}

TEST(SimpleSprite, InsertionBoundsAndReorder)
{
    auto host = SimpleSprite::create();
    auto a = platform::display::Sprite::create(), b = platform::display::Sprite::create();
    host->addChild(a);
    // An index equal to the number of children is valid and appends; with two children, 3 is
    // refused.
    host->addChildAt(b, 1);
    EXPECT_EQ(host->getChildIndex(b.get()), 1);
    EXPECT_THROW(host->addChildAt(a, 3), platform::runtime::Error);
    try {
        host->addChildAt(a, -1);
    } catch (const platform::runtime::Error& e) {
        EXPECT_STREQ(e.what(), "Invalid index position -1");
    }
    EXPECT_EQ(host->numChildren(), 2);
    // `b` is already a child, so this moves it to the front.
    host->addChildAt(b, 0);
    EXPECT_EQ(host->getChildIndex(b.get()), 0);
    EXPECT_EQ(a->stage(), nullptr);
}

TEST(SlicedRect, LayoutTable)
{
    Style::resetToInitial();
    auto slices = NineSlice::create(0x00FF00, 8, 8);
    SlicedRect rect(slices);
    EXPECT_EQ(rect.width, 100);
    EXPECT_EQ(rect.tileBR->x(), 0) << "no layout before the first resize";
    // Sizes are cut to whole pixels: 80 by 30. With corners of 8 the right column starts at 72 and
    // the bottom row at 22, and the centre covers 80 - 16 = 64 pixels, a scale of 8.
    rect.resize(80.9, 30.2);
    EXPECT_EQ(rect.width, 80);
    EXPECT_EQ(rect.height, 30);
    EXPECT_EQ(rect.tileTR->x(), 72);
    EXPECT_EQ(rect.tileBR->y(), 22);
    EXPECT_DOUBLE_EQ(rect.tileCC->scaleX(), 64.0 / 8);
    rect.resize(16, 16);
    EXPECT_EQ(rect.tileTC->scaleX(), 0);
    // Narrower than two corners, the middle scale is not clamped: (10 - 16) / 8 = -0.75, and the
    // right corner sits at 10 - 8 = 2.
    rect.resize(10, 40);
    EXPECT_DOUBLE_EQ(rect.tileTC->scaleX(), -0.75);
    EXPECT_EQ(rect.tileTR->x(), 2);

    // A square corner is drawn with the centre tile. Changing the field alone does nothing until
    // configureCorners picks the tiles again.
    rect.corners.topLeft = CornerStyle::Square;
    rect.configureCorners();
    EXPECT_EQ(rect.tileTL->id(), slices->rectCC);
    EXPECT_EQ(rect.tileTR->id(), slices->rectTR);

    auto big = NineSlice::create(0xFF0000, 10, 10);
    rect.set_slices(big);
    EXPECT_EQ(rect.tileTL->id(), slices->rectCC) << "a square corner stays square";
    // The rectangle is still 10 wide and the new corners are 10, so the right corner starts at 10
    // - 10 = 0.
    EXPECT_EQ(rect.tileTR->x(), 0) << "laid out again for the new size of 10";

    SlicedRect other(slices);
    other.copyConfig(rect);
    EXPECT_EQ(other.corners.topLeft, CornerStyle::Square);
    EXPECT_EQ(other.tileTL->id(), slices->rectCC);
    // copyConfig takes over the corner styles but not the size, which stays at the initial 100.
    EXPECT_EQ(other.width, 100);
}
