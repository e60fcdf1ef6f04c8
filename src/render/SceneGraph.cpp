/*
 * Files entities into hashed grid cells and answers which of them lie near a rectangle. Bounds
 * become a list of cell keys in bucketsForRect, insert stores that list on the entity, and unfile
 * and update later read it back, so an entity leaves exactly the buckets it went into even after
 * its position has changed. Marks work in both directions: the entity holds the graph and its
 * slot, the graph holds the entity in _moved. Queries, updates and inserts share one scratch key
 * list, so pending moves must be worked off before a query fills it.
 */
#include "render/SceneGraph.h"

#include "assets/Image.h"
#include "core/IEntity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"

#include <algorithm>
#include <cmath>

using platform::runtime::NumberFormat;

namespace render {

namespace {

// NumberFormat::toInt with the common case inline: every move of every entity converts eight values.
inline int toInt(double value)
{
    // NaN fails both comparisons, so it takes the slow path along with values at or beyond the int
    // limits; the cast sees in-range numbers alone.
    if (value > -2147483648.0 && value < 2147483647.0) return static_cast<int>(value);
    return NumberFormat::toInt(value);
}

} // namespace

// Floor keeps cells even across zero, and % keeps the sign of h, which is why keys run negative.
// Cell (1, 0) gives 73856093 % 1024 = 93, cell (-1, 0) gives -93. Distant cells can share a key.
int SceneGraph::hash(double x, double y)
{
    // Products and XOR wrap at 32 bits; unsigned arithmetic keeps the wrap defined.
    auto cx = uint32_t(toInt(std::floor(x / CELL_SIZE)));
    auto cy = uint32_t(toInt(std::floor(y / CELL_SIZE)));
    auto h = int32_t((cx * HASH_X) ^ (cy * HASH_Y));
    return h % MAX_CELLS;
}

// Origin and half size are truncated separately: origin 100.7 and width 65 give x = 100 - 32 = 68.
// Without an image the size is zero and the entity falls into a single cell.
void SceneGraph::entityBounds(core::IEntity& entity, platform::geom::Rectangle& rect)
{
    _entityOrigin = entity.get_fastOrigin();
    auto image = entity.get_image();
    double width = image ? image->bounds.width : 0;
    double height = image ? image->bounds.height : 0;
    rect.x = toInt(_entityOrigin.x) - toInt(width / 2);
    rect.y = toInt(_entityOrigin.y) - toInt(height / 2);
    rect.width = width;
    rect.height = height;
}

int SceneGraph::bucketsForRect(const platform::geom::Rectangle& rect, std::vector<int>& out)
{
    // An infinite edge would keep the walk below from ending.
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) || !std::isfinite(rect.height)) {
        QLOG("Error: spatial hash given a rectangle that is not finite: ", rect.x, ", ", rect.y, ", ", rect.width, ", ",
             rect.height);
        return 0;
    }
    // Below a cell in both directions the walk meets at most four points, so a scan of the keys
    // found so far is enough.
    const bool useSet = rect.width >= CELL_SIZE || rect.height >= CELL_SIZE;
    // When the counter wraps to 0, old stamps could match new calls; all are reset and counting
    // restarts at 1, since 0 means unmet.
    if (useSet && ++_stamp == 0) {
        std::fill(_keyStamps.begin(), _keyStamps.end(), 0);
        _stamp = 1;
    }
    int count = 0;
    double x = rect.x;
    const double right = rect.x + rect.width;
    const double bottom = rect.y + rect.height;
    // Steps go a cell at a time and the last lands on the far edge: x = 100 with width 200 visits
    // 100, 228 and 300, cells 0, 1 and 2. The end test comes before the advance, so a zero width
    // still gives one column.
    for (bool lastColumn = false; !lastColumn;) {
        double y = rect.y;
        for (bool lastRow = false; !lastRow;) {
            int k = hash(x, y);
            bool repeated = false;
            if (useSet) {
                auto& stamp = _keyStamps[size_t(k + MAX_CELLS - 1)];
                repeated = stamp == _stamp;
                stamp = _stamp;
            } else {
                for (int i = 0; i < count && !repeated; ++i) repeated = _cornerCache[size_t(i)] == k;
            }
            if (_cornerCache.size() <= size_t(count)) _cornerCache.resize(size_t(count) + 1);
            _cornerCache[size_t(count)] = k;
            if (!repeated) {
                // The vector grows but does not shrink; entries past the returned count are left
                // from earlier calls.
                if (out.size() <= size_t(count)) out.resize(size_t(count) + 1);
                out[size_t(count)] = k;
                ++count;
            }
            lastRow = y >= bottom;
            y = y + CELL_SIZE <= bottom ? y + CELL_SIZE : bottom;
        }
        lastColumn = x >= right;
        x = x + CELL_SIZE <= right ? x + CELL_SIZE : right;
    }
    return count;
}

Bucket& SceneGraph::bucketAt(int key)
{
    Bucket*& slot = _bucketByKey[size_t(key + MAX_CELLS - 1)];
    if (!slot) slot = &graph[key];
    return *slot;
}

// Does not check for an earlier filing: a filed entity must go through unfile first, as update
// does, or its old key list is overwritten.
void SceneGraph::insert(core::IEntity& entity, int layerKey)
{
    entityBounds(entity, _aabb);
    int count = bucketsForRect(_aabb, _cachedBucketArray);
    entity.bucketCount = count;
    entity.bucketLayer = layerKey;
    if (entity.buckets.size() < size_t(count)) entity.buckets.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        int k = _cachedBucketArray[size_t(i)];
        bucketAt(k).insert(entity, layerKey);
        entity.buckets[size_t(i)] = k;
    }
}

void SceneGraph::remove(core::IEntity& entity, int layerKey)
{
    // The entity may go once it is taken out: no mark may outlive it.
    unmark(entity);
    unfile(entity, layerKey);
}

void SceneGraph::unfile(core::IEntity& entity, int layerKey)
{
    for (int i = 0; i < entity.bucketCount && size_t(i) < entity.buckets.size(); ++i) {
        int k = entity.buckets[size_t(i)];
        if (k <= -MAX_CELLS || k >= MAX_CELLS) continue;
        if (Bucket* bucket = findBucket(k)) bucket->remove(entity, layerKey);
    }
    // Zero means unfiled: a second call does nothing, and markMoved files the entity at once.
    entity.bucketCount = 0;
}

void SceneGraph::update(core::IEntity& entity, int layerKey)
{
    entityBounds(entity, _aabb);
    int n = bucketsForRect(_aabb, _cachedBucketArray);
    // The walk order is fixed, so equal lists mean the same buckets. Once the counts match, insert
    // has already made entity.buckets long enough to index.
    bool changed = n != entity.bucketCount;
    for (int i = 0; i < n && !changed; ++i) {
        changed = entity.buckets[size_t(i)] != _cachedBucketArray[size_t(i)];
    }
    if (!changed) return;
    // The render surface decides the layer key when it files the entity (background entities under 0, a class
    // without a layer under 1); a move keeps that key.
    if (entity.bucketCount > 0) layerKey = entity.bucketLayer;
    unfile(entity, layerKey);
    insert(entity, layerKey);
}

void SceneGraph::markMoved(core::IEntity& entity, int layerKey)
{
    // Most moves are of an entity already marked this frame: one comparison.
    if (entity.movedIn == this) return;
    if (entity.bucketCount == 0) {
        update(entity, layerKey);
        return;
    }
    if (entity.movedIn) entity.movedIn->unmark(entity);
    entity.movedIn = this;
    entity.movedSlot = uint32_t(_moved.size());
    _moved.push_back(&entity);
}

void SceneGraph::unmark(core::IEntity& entity)
{
    if (entity.movedIn != this) return;
    if (entity.movedSlot < _moved.size() && _moved[entity.movedSlot] == &entity) _moved[entity.movedSlot] = nullptr;
    entity.movedIn = nullptr;
}

void SceneGraph::updateMoved()
{
    if (_moved.empty()) return;
    // By index: the list is read afresh at every step.
    for (size_t i = 0; i < _moved.size(); ++i) {
        core::IEntity* entity = _moved[i];
        if (!entity) continue;
        // Cleared before the update, so the entity can be marked afresh.
        entity->movedIn = nullptr;
        update(*entity, entity->bucketLayer);
    }
    _moved.clear();
}

void SceneGraph::forgetMoved()
{
    for (core::IEntity* entity : _moved)
        if (entity) entity->movedIn = nullptr;
    _moved.clear();
}

int SceneGraph::entitiesForRect(const platform::geom::Rectangle& rect, std::vector<core::IEntity*>& out,
                                bool background)
{
    // Must precede bucketsForRect: re-filing writes to the same _cachedBucketArray.
    updateMoved();
    int n = bucketsForRect(rect, _cachedBucketArray);
    _seenEntities.clear();
    for (auto& group : _groups) group.clear();
    for (int i = 0; i < n; ++i) {
        const Bucket* found = findBucket(_cachedBucketArray[size_t(i)]);
        if (!found) continue;
        const Bucket& bucket = *found;
        int first = background ? 0 : 1;
        int last = background ? 0 : int(bucket.layers.size()) - 1;
        for (int key = first; key <= last; ++key) {
            Layer* layer = bucket.layerAt(key);
            if (!layer) continue;
            for (core::IEntity* entity : layer->entityArray) {
                // An entity spanning several buckets is met in each; the first meeting decides its
                // place in the result.
                if (!_seenEntities.insert(entity).second) continue;
                if (_groups.size() <= size_t(key)) _groups.resize(size_t(key) + 1);
                _groups[size_t(key)].push_back(entity);
            }
        }
    }
    out.clear();
    for (const auto& group : _groups) out.insert(out.end(), group.begin(), group.end());
    return int(out.size());
}

void SceneGraph::printTree()
{
    updateMoved();
    QLOG("======================");
    QLOG(" scene graph state    ");
    QLOG("======================");
    for (const auto& [key, bucket] : graph) {
        QLOG("node [", key, "] =>");
        for (size_t i = 0; i < bucket.layers.size(); ++i) {
            QLOG("\tlayer [", int(i), "] =>");
            if (!bucket.layers[i]) {
                QLOG("\t\tnull");
                continue;
            }
            for (core::IEntity* entity : bucket.layers[i]->entityArray) {
                QLOG("\t\tentity:", entity->get_name().value_or("null"));
            }
        }
    }
}

} // namespace render
