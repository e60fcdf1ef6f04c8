// The spatial hash: its keys, the cells a rectangle touches, filing, re-filing, queries and its log lines.

#include "render/SceneGraph.h"

#include "render/LevelFixtures.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using leveltest::FixtureClass;
using leveltest::FixtureEntity;
using platform::geom::Rectangle;
using render::SceneGraph;

namespace {

TEST(SceneGraphHash, KeysOfCellsWrapAndKeepTheirSign)
{
    struct Case {
        double x, y;
        int key;
    };
    const Case cases[] = {
        {0, 0, 0},
        {128, 0, 93},
        {0, 128, 159},
        {128, 128, 194},
        {-1, 0, -93},
        {0, -1, -159},
        {1000, 1000, 722},
        {127.9, 127.9, 0},
        {-200, 50, -186},
        // Far cells: the products wrap at 32 bits, the key keeps the sign of the wrapped value.
        {128.0 * 100000, 0, int(int32_t(uint32_t(100000) * 73856093u) % 1024)},
        // Positions beyond the integer range saturate instead of overflowing.
        {1e300, 0, SceneGraph::hash(128.0 * 2147483647.0, 0)},
        {std::nan(""), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(SceneGraph::hash(c.x, c.y), c.key);
    }
}

TEST(SceneGraphHash, RectanglesYieldEachTouchedKeyOnceInColumnOrder)
{
    struct Case {
        Rectangle rect;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {{10, 10, 0, 0}, {0}},
        {{100, 10, 200, 50}, {0, 93, 186}},
        {{0, 0, 128, 128}, {0, 159, 93, 194}},
        {{-200, 50, 0, 0}, {-186}},
        {{0, 0, 127, 127}, {0}},
        // A cell and more: the set path; the samples include the right and bottom edges.
        {{0, 0, 300, 10}, {0, 93, 186}},
        {{0, 0, 10, 300}, {0, 159, SceneGraph::hash(0, 256)}},
    };
    SceneGraph graph;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x << ", " << c.rect.y << ", " << c.rect.width << ", "
                                        << c.rect.height);
        std::vector<int> out;
        int n = graph.bucketsForRect(c.rect, out);
        ASSERT_EQ(n, int(c.keys.size()));
        EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + n), c.keys);
    }
}

TEST(SceneGraphHash, RectangleThatIsNotFiniteIsLoggedAndYieldsNothing)
{
    testsupport::LogCapture log;
    SceneGraph graph;
    std::vector<int> out;
    EXPECT_EQ(graph.bucketsForRect({0, 0, std::numeric_limits<double>::infinity(), 10}, out), 0);
    EXPECT_EQ(graph.bucketsForRect({std::nan(""), 0, 10, 10}, out), 0);
    EXPECT_EQ(log.count("spatial hash given a rectangle that is not finite"), 2u);
}

class SceneGraphFiling : public ::testing::Test {
protected:
    FixtureClass cls{1, leveltest::solidImage(32, 32, 0xFF00FF00)};
    SceneGraph graph;
};

TEST_F(SceneGraphFiling, EntityIsFiledUnderItsBoundsAndRemovedAgain)
{
    // At (100, 0) the 32-pixel picture spans x 100..132: cells 0 and 1 of row 0.
    FixtureEntity e(1, &cls, 100, 0);
    graph.insert(e, 2);
    ASSERT_EQ(e.bucketCount, 2);
    EXPECT_EQ(e.buckets[0], 0);
    EXPECT_EQ(e.buckets[1], 93);
    EXPECT_TRUE(graph.graph.at(0).layerAt(2)->has(e));
    EXPECT_TRUE(graph.graph.at(93).layerAt(2)->has(e));
    EXPECT_EQ(graph.graph.at(0).layerAt(0), nullptr);

    graph.remove(e, 2);
    EXPECT_EQ(e.bucketCount, 0);
    EXPECT_TRUE(graph.graph.at(0).layerAt(2)->entityArray.empty());
    // Buckets stay when empty.
    EXPECT_EQ(graph.graph.count(93), 1u);
}

TEST_F(SceneGraphFiling, FilingTwiceKeepsOneEntryPerLayer)
{
    FixtureEntity e(1, &cls, 10, 10);
    graph.insert(e, 1);
    graph.insert(e, 1);
    EXPECT_EQ(graph.graph.at(0).layerAt(1)->entityArray.size(), 1u);
}

TEST_F(SceneGraphFiling, ALayerKeepsExactMembershipAndFilingOrderThroughChurn)
{
    // Many entities in one layer, taken out and filed again in mixed order: what the layer holds and the order
    // it lists them in always match a plain list kept beside it.
    std::vector<std::unique_ptr<FixtureEntity>> all;
    for (int i = 0; i < 300; ++i) all.push_back(std::make_unique<FixtureEntity>(i + 1, &cls, 10, 10));
    render::Layer layer;
    std::vector<core::IEntity*> expected;
    auto check = [&](const std::string& when) {
        ASSERT_EQ(layer.entityArray, expected) << when;
        for (const auto& e : all) {
            bool filed = std::find(expected.begin(), expected.end(), e.get()) != expected.end();
            ASSERT_EQ(layer.has(*e), filed) << when << ", entity " << e->get_id();
        }
    };
    for (auto& e : all) {
        layer.add(*e);
        expected.push_back(e.get());
    }
    check("all filed");
    for (size_t i = 0; i < all.size(); i += 3) {
        layer.remove(*all[i]);
        expected.erase(std::find(expected.begin(), expected.end(), all[i].get()));
    }
    check("every third taken out");
    for (size_t i = 0; i < all.size(); i += 6) {
        layer.add(*all[i]);
        layer.add(*all[i]); // a repeat changes nothing
        expected.push_back(all[i].get());
    }
    check("half of them filed again");
    for (auto& e : all)
        if (layer.has(*e)) layer.remove(*e);
    expected.clear();
    check("all taken out");
}

TEST_F(SceneGraphFiling, UpdateRefilesOnlyWhenTheKeysChange)
{
    FixtureEntity e(1, &cls, 10, 10);
    graph.insert(e, 1);
    const std::vector<int> before(e.buckets.begin(), e.buckets.begin() + e.bucketCount);

    graph.update(e, 1);
    EXPECT_EQ(std::vector<int>(e.buckets.begin(), e.buckets.begin() + e.bucketCount), before);

    e.displayPos.x = 200;
    graph.update(e, 1);
    EXPECT_EQ(e.bucketCount, 1);
    EXPECT_EQ(e.buckets[0], 93);
    EXPECT_FALSE(graph.graph.at(0).layerAt(1)->has(e));
    EXPECT_TRUE(graph.graph.at(93).layerAt(1)->has(e));
}

TEST_F(SceneGraphFiling, QueriesSeparateBackgroundFromGameLayersAndOrderByLayer)
{
    FixtureEntity back(1, &cls, 10, 10), top(2, &cls, 20, 20), low(3, &cls, 30, 30), far(4, &cls, 1000, 1000);
    graph.insert(back, 0);
    graph.insert(top, 3);
    graph.insert(low, 1);
    graph.insert(far, 1);

    std::vector<core::IEntity*> out;
    int n = graph.entitiesForRect({0, 0, 100, 100}, out);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[0], &low);
    EXPECT_EQ(out[1], &top);

    n = graph.entitiesForRect({0, 0, 100, 100}, out, true);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(out[0], &back);

    // An entity spanning several of the rectangle's buckets is listed once.
    FixtureEntity wide(5, &cls, 120, 10);
    graph.insert(wide, 1);
    n = graph.entitiesForRect({0, 0, 300, 100}, out);
    EXPECT_EQ(std::count(out.begin(), out.begin() + n, &wide), 1);
}

TEST_F(SceneGraphFiling, WarningLines)
{
    testsupport::LogCapture log;
    FixtureEntity e(1, &cls, 10, 10, "Crate");
    graph.insert(e, 1);
    // Removed under a layer key the bucket never held.
    graph.remove(e, 4);
    EXPECT_TRUE(log.hasMessage("Error: unable to remove entity from missing layer:4"));
    // Removed twice: the layer no longer has it.
    graph.insert(e, 1);
    graph.remove(e, 1);
    e.bucketCount = 1;
    graph.remove(e, 1);
    EXPECT_TRUE(log.hasMessage("WARNING: attempted to remove entity from layer, but it's not here:[Entity Crate]"));
    // A negative layer key is refused instead of indexing.
    render::Bucket bucket;
    bucket.insert(e, -1);
    EXPECT_TRUE(bucket.layers.empty());
    EXPECT_TRUE(log.contains("unable to file entity under negative layer:-1"));
}

TEST_F(SceneGraphFiling, PrintTreeListsBucketsLayersAndNames)
{
    FixtureEntity e(1, &cls, 10, 10, "Crate");
    graph.insert(e, 1);
    testsupport::LogCapture log;
    graph.printTree();
    std::vector<std::string> messages;
    for (const auto& line : log.lines()) messages.push_back(line.substr(line.find(": ") + 2));
    const std::vector<std::string> expected = {"======================", " scene graph state    ",
                                               "======================", "node [0] =>",
                                               "\tlayer [0] =>",         "\t\tnull",
                                               "\tlayer [1] =>",         "\t\tentity:Crate"};
    EXPECT_EQ(messages, expected);
}

TEST_F(SceneGraphFiling, AMoveKeepsTheEntityInTheLayerItWasFiledUnder)
{
    // The surface files a class without a layer under key 1 and background entities under 0, while a moving
    // entity names its class's layer: whatever key a move names, the surface's removal leaves no entry behind.
    struct Case {
        int filedUnder;
        int named;
    };
    for (Case c : {Case{1, 0}, Case{0, 2}, Case{3, 3}}) {
        SceneGraph hash;
        FixtureEntity e(1, &cls, 10, 10);
        hash.insert(e, c.filedUnder);
        e.displayPos.x = 200;
        hash.update(e, c.named);
        ASSERT_EQ(e.bucketCount, 1) << c.filedUnder << "/" << c.named;
        auto* filed = hash.graph.at(93).layerAt(c.filedUnder);
        EXPECT_TRUE(filed && filed->has(e)) << c.filedUnder << "/" << c.named;
        hash.remove(e, c.filedUnder);
        for (const auto& [key, bucket] : hash.graph)
            for (const auto& layer : bucket.layers)
                EXPECT_FALSE(layer && layer->has(e)) << "bucket " << key << ", " << c.filedUnder << "/" << c.named;
    }
}

TEST_F(SceneGraphFiling, MovesAreFiledBeforeTheNextReadAndForgottenWithTheEntity)
{
    auto finds = [&](const core::IEntity& e, double x, double y) {
        std::vector<core::IEntity*> out;
        graph.entitiesForRect({x, y, 0, 0}, out);
        return std::find(out.begin(), out.end(), &e) != out.end();
    };
    FixtureEntity moved(1, &cls, 10, 10);
    graph.insert(moved, 1);
    // Moved twice before the query: it is found at its last place only.
    moved.displayPos.x = 200;
    graph.markMoved(moved, 1);
    moved.displayPos.x = 400;
    graph.markMoved(moved, 1);
    EXPECT_TRUE(finds(moved, 400, 10));
    EXPECT_FALSE(finds(moved, 10, 10));
    EXPECT_FALSE(finds(moved, 200, 10));

    // Marked, then taken out and gone before the hash is read again.
    auto gone = std::make_unique<FixtureEntity>(2, &cls, 10, 10);
    graph.insert(*gone, 1);
    gone->displayPos.x = 600;
    graph.markMoved(*gone, 1);
    graph.remove(*gone, 1);
    gone.reset();
    graph.updateMoved();
    std::vector<core::IEntity*> out;
    EXPECT_EQ(graph.entitiesForRect({600, 10, 0, 0}, out), 0);

    // An entity not filed yet is filed at once.
    FixtureEntity fresh(3, &cls, 10, 10);
    graph.markMoved(fresh, 2);
    ASSERT_EQ(fresh.bucketCount, 1);
    EXPECT_TRUE(graph.graph.at(0).layerAt(2)->has(fresh));
}

TEST_F(SceneGraphFiling, AMarkEndsWithItsEntityOrItsHash)
{
    auto at = [&](double x) {
        std::vector<core::IEntity*> out;
        graph.entitiesForRect({x, 10, 0, 0}, out);
        return out;
    };
    FixtureEntity first(1, &cls, 10, 10);
    FixtureEntity last(3, &cls, 10, 10);
    auto doomed = std::make_unique<FixtureEntity>(2, &cls, 10, 10);
    for (auto* e : {&first, doomed.get(), &last}) graph.insert(*e, 1);
    first.displayPos.x = 400;
    graph.markMoved(first, 1);
    doomed->displayPos.x = 400;
    graph.markMoved(*doomed, 1);
    last.displayPos.x = 400;
    graph.markMoved(last, 1);
    // Gone while marked, never taken out: the next read re-files the others, in the order they were marked, and
    // never reaches the freed entity (the sanitizer build reports a use after free otherwise). It is still
    // filed at its old place, which the queries below do not read.
    doomed.reset();
    EXPECT_EQ(at(400), (std::vector<core::IEntity*>{&first, &last}));
    EXPECT_EQ(first.movedIn, nullptr);

    // A mark held in another hash moves to the one marking now; a hash that goes drops its marks.
    auto other = std::make_unique<SceneGraph>();
    first.displayPos.x = 200;
    other->markMoved(first, 1);
    EXPECT_EQ(first.movedIn, other.get());
    graph.markMoved(first, 1);
    EXPECT_EQ(first.movedIn, &graph);
    other->markMoved(last, 1);
    other.reset();
    EXPECT_EQ(last.movedIn, nullptr);
    graph.markMoved(last, 1);
    last.displayPos.x = 200;
    EXPECT_EQ(at(200), (std::vector<core::IEntity*>{&first, &last}));
}

} // namespace
