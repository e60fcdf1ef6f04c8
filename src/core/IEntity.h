#pragma once
// What rendering, physics and the entity image read and write of a placed object. Entity implements it; the
// message registry's view of an entity (util::IMessageEntity) is part of it, so there is one entity interface.
//
// The fields below are the entity's own, with its names; the render surface, the spatial hash and the physics
// world write some of them (the wrapper, the buckets, the body). What the entity keeps under its own types (its
// class, image, attacher and particle) and what it computes are reached through the accessors.

#include "core/IEntityClass.h"
#include "core/IPhysics.h"
#include "math/Vector2D.h"
#include "util/IMessageEntity.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace assets {
class Image;
}
namespace components {
class SimpleSprite;
}
namespace platform::display {
class Tile;
}
namespace render {
class SceneGraph;
}
namespace sim {
class ISim;
}

namespace core {

class IParticle;

class IEntity : public util::IMessageEntity {
public:
    ~IEntity() override;

    // The entity's class; never null for a placed entity or a particle.
    IEntityClass* get_entityClass() const override = 0;
    // The entity's text form, for log lines.
    virtual std::string toString() const = 0;
    // The entity's own copy of its class's picture.
    virtual std::shared_ptr<assets::Image> get_image() const = 0;
    // The entity this one is attached to, or null when it moves on its own.
    virtual IEntity* get_attachedTo() const = 0;
    // The pooled particle this entity shows, or null.
    virtual IParticle* get_particle() const = 0;
    // Position in world pixels, with the network correction of a replicated body.
    virtual math::Vector2D get_origin() = 0;
    // Position in world pixels without network correction.
    virtual math::Vector2D get_fastOrigin() = 0;
    // Copies the entity's drawn state (frame, position, scale, rotation, alpha) into its tile.
    virtual void preRender() = 0;

    // Top-left corner of the image in world pixels.
    math::Vector2D displayPos;
    // The grid cell of displayPos (x column, y row).
    math::Vector2D gridPos;
    // The scale the entity had when placed.
    math::Vector2D initialScale{1, 1};
    // The entity's tile on the render surface; present from construction.
    std::shared_ptr<platform::display::Tile> tile;
    // The sprite-mode wrapper around the image; only the render surface creates and clears it.
    std::shared_ptr<components::SimpleSprite> imageWrapper;
    // Bucket keys of the spatial hash holding the entity and how many of them are valid; written by the hash only.
    std::vector<int> buckets;
    int bucketCount = 0;
    // The layer key the hash filed the entity under, so a move re-files it there whatever key its caller names.
    int bucketLayer = 0;
    // The entity's body object, null while it has none.
    std::shared_ptr<IPhysics> physics;
    // The spatial hash that has this entity marked as moved (it re-files the entity before it is next read) and
    // the mark's place in that hash's list; written by the hash only. Every move asks, so the answer is here
    // (beside the body, which a move reads as well) rather than in a set of the hash's. An entity that goes
    // while marked takes its mark out of the hash.
    render::SceneGraph* movedIn = nullptr;
    uint32_t movedSlot = 0;
    // The entity carries attachments, whose moves are marked with its own (kept by the entity as it attaches,
    // detaches and marks): a marked entity without them needs nothing more on a move.
    bool hasAttachments = false;
    // Peer id of the remote player who steers this entity as a pawn; none when no remote player does.
    std::optional<std::string> peerController;
    // The entity is steered by this computer's player.
    bool isMine = false;
    // The entity's state goes into the next state message even when its body sleeps or it has none.
    bool netStateDirty = false;

    // What the level uses of an entity.
    virtual int set_id(int v) { return v; }
    virtual void set_name(const std::optional<std::string>& value) { }
    // The key of the level's entity maps.
    virtual std::string get_key() const { return ""; }
    // The level the entity was created for.
    virtual int get_levelId() const { return 0; }
    virtual void think(double t) { }
    // think under a hold the caller already has on this entity (`self` owns it), so that the entity need not
    // take one of its own; a frame walk calls this.
    virtual void thinkHeld(const std::shared_ptr<IEntity>& self, double t) { think(t); }
    // One frame's pass over a list of entities (a level's smart objects), in order, re-reading its length at
    // every step. Each entity runs under a hold taken from the list before its call, so a graph that takes it
    // out of the list, or drops every other owner, does not free it while it runs.
    static void thinkEach(const std::vector<std::shared_ptr<IEntity>>& list, double t);
    virtual void reset() { }
    virtual bool get_canReset() const { return true; }
    virtual void detachAll() { }
    virtual void rebuildPhysics(sim::ISim& sim) { }
    virtual void updateInitialScale(double sx, double sy) { }
    // Deletes the stored object on the service (after asking the right to save).
    virtual void destroy() { }
    virtual void cleanup() { }

    // Destroyed during play and kept by its level for a reset.
    bool zombie = false;
    // True while the entity runs its class's graph.
    bool running = false;
};

} // namespace core
