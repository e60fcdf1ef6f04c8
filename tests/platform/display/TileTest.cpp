/*
 * Checks how a tree of tiles and containers in a tilemap becomes a flat list of draw items. A tile
 * names a rectangle of a tile set by id; flatten walks the tree and hands position, alpha, blend
 * mode, colour transform and tile set down to the tiles, giving one item for each tile that can be
 * drawn. Changes travel the other way: a setter on a tile, or a change to a tile set, marks the
 * map for redrawing. The redraw tests clear that mark before each change, so a mark seen
 * afterwards comes from that change alone.
 */
#include "platform/display/Tile.h"

#include "platform/display/TileContainer.h"
#include "platform/display/Tilemap.h"
#include "platform/display/Tileset.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::display;
using platform::geom::ColorTransform;
using platform::geom::Matrix;
using platform::geom::Point;
using platform::geom::Rectangle;

namespace {

// Id i cuts out the rectangle at x = 16 * i, so an item's rect.x tells which id was drawn: 32
// means id 2. Each call makes a new set, so two sets with equal rectangles can still be told apart
// by pointer.
std::shared_ptr<Tileset> fourRects()
{
    auto set = Tileset::create(BitmapData::create(64, 64));
    for (int i = 0; i < 4; ++i) set->addRect(Rectangle(i * 16, 0, 16, 8));
    return set;
}

// Compares with a tolerance, because rotated coordinates need not come out as exact whole numbers.
void expectPoint(const Point& got, const Point& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
}

} // namespace

TEST(TileTest, TilesetNumbersRectanglesInOrder)
{
    auto set = Tileset::create(BitmapData::create(8, 8), {Rectangle(0, 0, 4, 4)});
    EXPECT_EQ(set->addRect(Rectangle(4, 0, 4, 4)), 1);
    EXPECT_EQ(set->addRect(Rectangle(0, 4, 4, 4)), 2);
    EXPECT_EQ(set->addRect(Rectangle(4, 0, 4, 4)), 3); // an equal rectangle gets a new id
    EXPECT_EQ(set->numRects(), 4);
    EXPECT_TRUE(set->hasRect(Rectangle(0, 4, 4, 4)));
    EXPECT_FALSE(set->hasRect(Rectangle(0, 4, 4, 5)));
    // Ids 1 and 3 hold equal rectangles; the lookup by value gives the lower id.
    EXPECT_EQ(set->getRectID(Rectangle(4, 0, 4, 4)), 1);
    EXPECT_EQ(set->getRectID(Rectangle(1, 1, 1, 1)), std::nullopt);
    EXPECT_EQ(set->getRect(2), Rectangle(0, 4, 4, 4));
    EXPECT_EQ(set->getRect(4), std::nullopt);
    EXPECT_EQ(set->getRect(-1), std::nullopt);

    // A new bitmap keeps the rectangles, so the ids held by tiles stay valid, but the version has
    // to grow for the swap to be noticed.
    uint64_t v = set->version();
    auto other = BitmapData::create(16, 16);
    set->setBitmapData(other);
    EXPECT_EQ(set->bitmapData(), other);
    EXPECT_EQ(set->numRects(), 4);
    EXPECT_GT(set->version(), v);
}

// A point p maps to position + rotate(scale(p - origin)). In the case that turns about the origin,
// (5, 0) less (4, 0) is (1, 0), a quarter turn makes it (0, 1), and the position (10, 10) brings
// it to (10, 11).
TEST(TileTest, TransformIsTranslateRotateScaleAboutTheOrigin)
{
    struct Case {
        const char* name;
        double x, y, originX, originY, scaleX, scaleY, rotation;
        Point in, out;
    };
    // The row with scale before rotation fixes the order: (1, 0) scales to (2, 0) and turns to (0,
    // 2), whereas turning first would give (0, 1).
    const Case cases[] = {
        {"identity", 0, 0, 0, 0, 1, 1, 0, {3, 4}, {3, 4}},
        {"moved", 10, 20, 0, 0, 1, 1, 0, {3, 4}, {13, 24}},
        {"origin lands on the position", 10, 20, 5, 2, 1, 1, 0, {5, 2}, {10, 20}},
        {"quarter turn is clockwise on screen", 0, 0, 0, 0, 1, 1, 90, {1, 0}, {0, 1}},
        {"turns about the origin", 10, 10, 4, 0, 1, 1, 90, {5, 0}, {10, 11}},
        {"negative scale mirrors", 0, 0, 0, 0, -0.75, 1, 0, {4, 3}, {-3, 3}},
        {"mirror about the origin", 10, 0, 8, 0, -1, 1, 0, {0, 0}, {18, 0}},
        {"scale before rotation", 0, 0, 0, 0, 2, 1, 90, {1, 0}, {0, 2}},
        {"vertical flip", 0, 5, 0, 5, 1, -1, 0, {0, 0}, {0, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tile tile(0, c.x, c.y, c.scaleX, c.scaleY, c.rotation);
        tile.setOriginX(c.originX);
        tile.setOriginY(c.originY);
        expectPoint(tile.matrix().transformPoint(c.in), c.out);
    }
    // The cached matrix follows later changes.
    Tile tile;
    tile.setX(5);
    // Reading the matrix here fills the cache, so the rotation set next has to invalidate it; the
    // old matrix would send (1, 0) to (6, 0) instead of (4, 0).
    expectPoint(tile.matrix().transformPoint({0, 0}), {5, 0});
    tile.setRotation(180);
    expectPoint(tile.matrix().transformPoint({1, 0}), {4, 0});
}

// A tile has one parent at most, so adding it somewhere takes it out of where it was. Lookups and
// removals that find nothing return null silently; an add that is refused returns null, logs a
// line and leaves the children as they were.
TEST(TileTest, ContainersOrderReparentAndRefuseBadInput)
{
    testsupport::LogCapture log;
    auto a = Tile::create(0), b = Tile::create(1), c = Tile::create(2);
    auto box = TileContainer::create();
    box->addTile(a);
    box->addTile(b);
    box->addTileAt(c, 0);
    // Spells the children's ids from bottom to top, one digit each, so it works only for ids 0 to
    // 9.
    auto order = [&](const TileContainer& k) {
        std::string s;
        for (const auto& t : k.tiles()) s += char('0' + t->id());
        return s;
    };
    EXPECT_EQ(order(*box), "201");
    box->addTile(c); // re-adding moves to the top
    EXPECT_EQ(order(*box), "012");
    EXPECT_EQ(c->parent(), box.get());

    auto other = TileContainer::create();
    other->addTile(a);
    EXPECT_EQ(order(*box), "12");
    EXPECT_EQ(a->parent(), other.get());

    EXPECT_EQ(box->removeTile(a), nullptr); // not a child
    EXPECT_EQ(box->removeTile(nullptr), nullptr);
    EXPECT_EQ(box->removeTile(b), b);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(box->getTileAt(1), nullptr);
    EXPECT_EQ(box->getTileAt(-1), nullptr);
    EXPECT_EQ(box->getTileAt(0), c);
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(box->addTileAt(b, 5), nullptr);
    EXPECT_EQ(box->addTile(nullptr), nullptr);
    // Putting box inside other first makes the next add a cycle, which a walk down the tree would
    // never leave.
    other->addTile(box);
    EXPECT_EQ(box->addTile(other), nullptr); // would contain itself
    EXPECT_EQ(box->addTile(box), nullptr);
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(order(*box), "2");

    // A container that goes away leaves its tiles without a parent.
    auto orphan = Tile::create();
    {
        // parent() is a raw pointer and the tile outlives this container, so the container has to
        // clear it on its way out.
        auto temporary = TileContainer::create();
        temporary->addTile(orphan);
    }
    EXPECT_EQ(orphan->parent(), nullptr);
}

// Items come bottom first, with a group's tiles at the group's place in the order. Alpha
// multiplies down the tree, while tile set and blend mode come from the tile if it has its own,
// else from its container, else from the map's set and the mode passed to flatten.
TEST(TileTest, FlattenInPaintersOrderWithInheritedState)
{
    auto mapSet = fourRects();
    auto ownSet = fourRects();
    auto map = Tilemap::create(100, 100, mapSet);

    auto bottom = Tile::create(0, 1, 0);
    auto group = TileContainer::create(10, 0);
    group->setAlpha(0.5);
    group->setTileset(ownSet);
    group->setBlendMode(BlendMode::ADD);
    auto inGroup = Tile::create(1, 0, 5);
    inGroup->setAlpha(0.5);
    auto ownMode = Tile::create(2);
    ownMode->setBlendMode(BlendMode::MULTIPLY);
    ownMode->setTileset(mapSet);
    auto hidden = Tile::create(3);
    hidden->setVisible(false);
    auto hiddenGroup = TileContainer::create();
    hiddenGroup->setVisible(false);
    hiddenGroup->addTile(Tile::create(0));
    // The set ends at id 3, so there is no rectangle to draw for this tile and it yields no item.
    auto unknownId = Tile::create(9);
    auto transparent = Tile::create(0);
    transparent->setAlpha(0);
    auto top = Tile::create(3, 0, 0, 2, 2);

    map->addTile(bottom);
    map->addTile(group);
    group->addTile(inGroup);
    group->addTile(ownMode);
    map->addTile(hidden);
    map->addTile(hiddenGroup);
    map->addTile(unknownId);
    map->addTile(transparent);
    map->addTile(top);

    std::vector<TileDrawItem> items;
    // The target offset applies outside everything else: inGroup lands at (100 + 10 + 0, 200 + 0 +
    // 5) = (110, 205).
    Matrix target(1, 0, 0, 1, 100, 200);
    map->flatten(items, target, BlendMode::SCREEN);
    struct Expect {
        const Tileset* set;
        double rectX;
        Point origin; // where the tile's (0, 0) lands
        double alpha;
        BlendMode mode;
    };
    // The second item has alpha 0.5 * 0.5 = 0.25. The third names its own set and mode but still
    // takes the group's alpha of 0.5.
    const Expect expect[] = {
        {mapSet.get(), 0, {101, 200}, 1, BlendMode::SCREEN},
        {ownSet.get(), 16, {110, 205}, 0.25, BlendMode::ADD},
        {mapSet.get(), 32, {110, 200}, 0.5, BlendMode::MULTIPLY},
        {mapSet.get(), 48, {100, 200}, 1, BlendMode::SCREEN},
    };
    ASSERT_EQ(items.size(), std::size(expect));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].tileset, expect[i].set);
        EXPECT_EQ(items[i].bitmap, expect[i].set->bitmapData().get());
        EXPECT_EQ(items[i].rect, Rectangle(expect[i].rectX, 0, 16, 8));
        expectPoint(items[i].matrix.transformPoint({0, 0}), expect[i].origin);
        EXPECT_DOUBLE_EQ(items[i].alpha, expect[i].alpha);
        EXPECT_EQ(items[i].blendMode, expect[i].mode);
        EXPECT_FALSE(items[i].hasColorTransform);
    }
    // The origin alone cannot show a scale, so a second point is checked: (1, 1) doubles to (2, 2)
    // before the offset.
    expectPoint(items[3].matrix.transformPoint({1, 1}), {102, 202});

    // No tile set anywhere: nothing to draw.
    auto bare = Tilemap::create(10, 10);
    bare->addTile(Tile::create(0));
    std::vector<TileDrawItem> none;
    bare->flatten(none);
    EXPECT_TRUE(none.empty());
}

// The order shows in the red offset: tile first gives 20 * 0.5 + 10 = 20, while container first
// would give 10 * 2 + 20 = 40.
TEST(TileTest, ColourTransformsCombineTileFirstThenContainers)
{
    auto map = Tilemap::create(10, 10, fourRects());
    auto group = TileContainer::create();
    group->setColorTransform(ColorTransform(0.5, 1, 1, 1, 10, 0, 0, 0));
    auto tinted = Tile::create(0);
    tinted->setColorTransform(ColorTransform(2, -1, 1, 0.5, 20, 0, 0, 0));
    auto plain = Tile::create(1);
    map->addTile(group);
    group->addTile(tinted);
    group->addTile(plain);
    map->addTile(Tile::create(2));
    EXPECT_FALSE(Tile().colorTransform().has_value());

    std::vector<TileDrawItem> items;
    map->flatten(items);
    ASSERT_EQ(items.size(), 3u);
    ASSERT_TRUE(items[0].hasColorTransform);
    // red: (r * 2 + 20) * 0.5 + 10; multipliers are not clamped, so -1 passes.
    EXPECT_DOUBLE_EQ(items[0].colorTransform.redMultiplier, 1);
    EXPECT_DOUBLE_EQ(items[0].colorTransform.redOffset, 20);
    EXPECT_DOUBLE_EQ(items[0].colorTransform.greenMultiplier, -1);
    EXPECT_DOUBLE_EQ(items[0].colorTransform.alphaMultiplier, 0.5);
    ASSERT_TRUE(items[1].hasColorTransform);
    EXPECT_EQ(items[1].colorTransform, group->colorTransform());
    EXPECT_FALSE(items[2].hasColorTransform);

    tinted->setColorTransform(std::nullopt);
    items.clear();
    map->flatten(items);
    EXPECT_EQ(items[0].colorTransform, group->colorTransform());
}

// The map's size is held in whole pixels and never below zero, so 40.9 becomes 40 and -3 becomes
// 0. The scale counts in width() only: 40 * 2 = 80.
TEST(TileTest, TilemapCutsToItsSizeAndRedrawsOnTileChanges)
{
    auto map = Tilemap::create(100, 50, fourRects());
    EXPECT_EQ(map->contentBounds(), Rectangle(0, 0, 100, 50));
    map->setWidth(40.9); // whole pixels
    map->setHeight(-3);
    EXPECT_EQ(map->mapWidth(), 40);
    EXPECT_EQ(map->mapHeight(), 0);
    map->setHeight(20);
    map->setScaleX(2);
    EXPECT_DOUBLE_EQ(map->width(), 80);
    EXPECT_DOUBLE_EQ(map->scaleX(), 2);
    // Hits are tested in unscaled coordinates with the right edge excluded, so x = 40 is already
    // outside although the scaled map is 80 wide.
    EXPECT_TRUE(map->hitTestContent(39.5, 19.5));
    EXPECT_FALSE(map->hitTestContent(40, 5));
    EXPECT_FALSE(map->hitTestContent(-0.1, 5));

    using Change = std::function<void(Tile&)>;
    struct Case {
        const char* name;
        Change change;
    };
    // The tile sits in a group so that its changes have to climb through a container to reach the
    // map.
    auto nested = Tile::create(0);
    auto group = TileContainer::create();
    map->addTile(group);
    group->addTile(nested);
    auto anotherSet = fourRects();
    // The changes pile up on one tile, and each sets a different property, so each is new when its
    // turn comes. After the "visible" case the tile stays hidden, yet the later changes must still
    // mark the map.
    const Case cases[] = {
        {"x", [](Tile& t) { t.setX(3); }},
        {"rotation", [](Tile& t) { t.setRotation(45); }},
        {"id", [](Tile& t) { t.setId(2); }},
        {"alpha", [](Tile& t) { t.setAlpha(0.3); }},
        {"visible", [](Tile& t) { t.setVisible(false); }},
        {"blend mode", [](Tile& t) { t.setBlendMode(BlendMode::ADD); }},
        {"colour transform", [](Tile& t) { t.setColorTransform(ColorTransform(0, 0, 0)); }},
        {"tile set", [&](Tile& t) { t.setTileset(anotherSet); }},
    };
    EXPECT_EQ(nested->tilemap(), map.get());
    EXPECT_EQ(group->parent(), &map->root());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map->clearRenderDirty();
        c.change(*nested);
        EXPECT_TRUE(map->isRenderDirty());
        map->clearRenderDirty();
        c.change(*nested); // the same value again changes nothing
        EXPECT_FALSE(map->isRenderDirty());
    }
    map->clearRenderDirty();
    // Removing the group cuts off what is below it too: nested keeps its group but no longer finds
    // a map.
    map->removeTile(group);
    EXPECT_TRUE(map->isRenderDirty());
    EXPECT_EQ(nested->tilemap(), nullptr);
    map->clearRenderDirty();
    nested->setX(99); // off the map: nothing to redraw
    EXPECT_FALSE(map->isRenderDirty());
}

TEST(TileTest, NineSliceLayout)
{
    // Corners at tile size, edges stretched along their edge, the centre both ways.
    auto set = Tileset::create(BitmapData::create(30, 30));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) set->addRect(Rectangle(col * 10, row * 10, 10, 10));
    auto map = Tilemap::create(100, 60, set);
    const double xs[] = {0, 10, 90}, ys[] = {0, 10, 50};
    const double sx[] = {1, 8, 1}, sy[] = {1, 4, 1};
    // Tile i sits in column i % 3 and row i / 3. Corners of 10 pixels on both sides leave 100 - 20
    // = 80 by 60 - 20 = 40 for the centre, hence the scales 8 and 4.
    for (int i = 0; i < 9; ++i) map->addTile(Tile::create(i, xs[i % 3], ys[i / 3], sx[i % 3], sy[i / 3], 0));
    std::vector<TileDrawItem> items;
    map->flatten(items);
    ASSERT_EQ(items.size(), 9u);
    Rectangle covered;
    for (const auto& item : items)
        covered = covered.unionWith(item.matrix.transformRect(Rectangle(0, 0, item.rect.width, item.rect.height)));
    EXPECT_EQ(covered, Rectangle(0, 0, 100, 60));
    EXPECT_EQ(items[4].matrix.transformRect(Rectangle(0, 0, 10, 10)), Rectangle(10, 10, 80, 40));
}

TEST(TileTest, TilesetChangesRedrawTheMapsThatDrewIt)
{
    auto mapSet = fourRects();
    auto tileOwnSet = Tileset::create(BitmapData::create(8, 8)); // no rectangle yet: draws nothing so far
    auto unused = fourRects();
    auto map = Tilemap::create(10, 10, mapSet);
    map->addTile(Tile::create(0));
    auto own = Tile::create(0);
    own->setTileset(tileOwnSet);
    map->addTile(own);
    std::vector<TileDrawItem> items;
    // This pass has to come before the changes, as it is what makes the map look at its sets.
    // tileOwnSet yields no item yet, but its first rectangle must still cause a redraw.
    map->flatten(items);
    EXPECT_EQ(items.size(), 1u);

    using Change = std::function<void()>;
    struct Case {
        const char* name;
        Change change;
        bool redraws;
    };
    const Case cases[] = {
        {"map's set gets a new bitmap", [&] { mapSet->setBitmapData(BitmapData::create(4, 4)); }, true},
        {"map's set gets a rectangle", [&] { mapSet->addRect(Rectangle(0, 0, 1, 1)); }, true},
        {"a tile's own set gets its first rectangle", [&] { tileOwnSet->addRect(Rectangle(0, 0, 8, 8)); }, true},
        {"a set the map never drew", [&] { unused->setBitmapData(BitmapData::create(4, 4)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map->clearRenderDirty();
        c.change();
        EXPECT_EQ(map->isRenderDirty(), c.redraws);
    }
    items.clear();
    map->flatten(items);
    EXPECT_EQ(items.size(), 2u);

    // A map that went away is not called.
    map.reset();
    mapSet->setBitmapData(BitmapData::create(2, 2));
    // The four rectangles of fourRects and the one added by the second case.
    EXPECT_EQ(mapSet->numRects(), 5);
}
