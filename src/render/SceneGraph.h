#pragma once
// The spatial hash of a level's background and foreground entities, owned by the render surface: the plane cut
// into 128-pixel cells, each cell hashed to one of 2,047 bucket keys, each bucket keeping one entity set per
// layer key (0 the background, n game layer n). It holds entities without owning them.
//
// update runs for every thinking entity every frame, so the bounds, the key lists and the sets it uses are
// fields reused from call to call: an unchanged update allocates nothing.
//
// An entity moves many times in a frame (its own step, every Position signal) while nothing reads the hash in
// between, so moves of a filed entity are only marked (markMoved) and re-filed once, before the hash is next
// read: every query, the dump and the frame's end (the surface's render) call updateMoved first.

#include "math/Vector2D.h"
#include "platform/geom/Rectangle.h"
#include "render/Bucket.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace render {

class SceneGraph {
public:
    SceneGraph() = default;
    // The key index points into this graph's own buckets, and marked entities point at the graph.
    SceneGraph(const SceneGraph&) = delete;
    SceneGraph& operator=(const SceneGraph&) = delete;
    ~SceneGraph() { forgetMoved(); }

    // The modulus of the bucket hash and the cell side in pixels.
    static constexpr int MAX_CELLS = 1024;
    static constexpr int CELL_SIZE = 128;
    static constexpr uint32_t HASH_X = 73856093u;
    static constexpr uint32_t HASH_Y = 19349663u;

    // The bucket key of the cell holding (x, y): -1023 .. 1023.
    static int hash(double x, double y);
    // The entity's image bounds around its position without network correction, whole pixels.
    void entityBounds(core::IEntity& entity, platform::geom::Rectangle& rect);
    // The distinct keys of every cell the closed rectangle touches, column by column, into out from index 0;
    // returns how many. A rectangle that is not finite is logged and yields none.
    int bucketsForRect(const platform::geom::Rectangle& rect, std::vector<int>& out);

    void insert(core::IEntity& entity, int layerKey);
    // Must be given the layer key the entity was filed under.
    void remove(core::IEntity& entity, int layerKey);
    // Re-files the entity when the keys it touches changed, under the layer key it was filed with.
    void update(core::IEntity& entity, int layerKey);
    // The entity moved: a filed entity is re-filed (as by update) when the hash is next read, an unfiled one is
    // filed at once under the layer key. A mark the entity holds in another hash moves here.
    void markMoved(core::IEntity& entity, int layerKey);
    // Re-files every entity marked since the last call, in the order they were first marked.
    void updateMoved();
    // Drops every mark without re-filing (the surface is cleaned up and its entities go).
    void forgetMoved();
    // Drops the entity's mark in this hash, if it has one, without re-filing it.
    void unmark(core::IEntity& entity);
    // The entities filed in the rectangle's buckets, each once, grouped by ascending layer key: with
    // `background` those under key 0 only, else those under the game layers. Written to out from index 0;
    // returns how many. Candidates of shared buckets are not checked against the rectangle.
    int entitiesForRect(const platform::geom::Rectangle& rect, std::vector<core::IEntity*>& out,
                        bool background = false);
    // Logs every bucket, layer and entity name.
    void printTree();

    // Buckets are made on first use and never removed (only through the operations above, which index them).
    std::unordered_map<int, Bucket> graph;

private:
    // The bucket of a key, made on first use; the bucket of a key or null. Keys are -1023 .. 1023.
    Bucket& bucketAt(int key);
    Bucket* findBucket(int key) const { return _bucketByKey[size_t(key + MAX_CELLS - 1)]; }
    // Takes the entity out of the buckets it is filed under (remove without dropping its mark).
    void unfile(core::IEntity& entity, int layerKey);

    // The buckets of `graph` by key (their addresses are stable): filing and queries skip the map's lookup.
    std::vector<Bucket*> _bucketByKey = std::vector<Bucket*>(2 * MAX_CELLS - 1, nullptr);
    // Scratch of bucketsForRect and its callers.
    std::vector<int> _cachedBucketArray;
    platform::geom::Rectangle _aabb;
    std::vector<int> _cornerCache;
    math::Vector2D _entityOrigin;
    // Repeat detection for rectangles of a cell or more: the call stamp each key was last met in, so the set
    // starts empty on every call without being cleared or allocated.
    std::vector<uint32_t> _keyStamps = std::vector<uint32_t>(2 * MAX_CELLS - 1, 0);
    uint32_t _stamp = 0;
    // The grouping of entitiesForRect; cleared per call.
    std::unordered_set<const core::IEntity*> _seenEntities;
    std::vector<std::vector<core::IEntity*>> _groups;
    // Filed entities moved since the last updateMoved, each once, in the order first marked; a dropped mark
    // leaves null in its place, so the other marks keep their places (each entity holds its own).
    std::vector<core::IEntity*> _moved;
};

} // namespace render
