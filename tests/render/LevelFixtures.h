/*
 * Builds small pictures, classes, entities, a level and a world whose state sits in public fields,
 * so a test can set it up and read it back directly. A class holds the picture and its tile
 * geometry, and each entity of that class shows a clone of the picture. The class's
 * updateGeometry() has to run before an entity's preRender(), because preRender() hands the
 * class's tileset and rectangle index to the entity's tile. The level and the world simply return
 * what the test has stored in them.
 */
#pragma once
// Test stand-ins of the entity class, entity, level and world that rendering and physics code against. They
// follow the entity's placement rule: displayPos is the top-left corner of the picture, and the entity's
// position (its origin, and its body's position) is displayPos plus the image's whole-pixel bound centre.

#include "assets/Image.h"
#include "core/IEntity.h"
#include "core/IEntityClass.h"
#include "core/IParticle.h"
#include "game/ILevel.h"
#include "game/IWorld.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/display/Tile.h"
#include "platform/display/Tileset.h"
#include "platform/physics/CbType.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "sim/ISim.h"

#include <memory>
#include <string>
#include <vector>

namespace leveltest {

using platform::runtime::NumberFormat;

// A picture of `w` x `h` filled with `argb`, its bounds computed as a loaded sprite's are.
inline std::shared_ptr<assets::Image> solidImage(int w, int h, uint32_t argb)
{
    auto image = assets::Image::create(platform::display::BitmapData::create(w, h, true, argb));
    // Needed before the picture reaches a class: FixtureEntity copies the bounds, bound centre and
    // bound radius from it and places itself by them.
    image->cacheBounds();
    return image;
}

class FixtureClass : public core::IEntityClass {
public:
    // A class whose frame is its image's whole bitmap; a game layer below 1 is clamped with a log line.
    FixtureClass(int id, std::shared_ptr<assets::Image> picture, int layer = 1, FixtureClass* parentClass = nullptr)
        : id(id), image(std::move(picture)), parent(parentClass)
    {
        set_gameLayer(layer);
        if (image) imageRect = image->bitmapData()->rect();
        collisionType = platform::physics::CbType::create();
    }
    int get_id() const override { return id; }
    core::IEntityClass* get_parent() const override { return parent; }
    std::vector<const util::IMailbox*> get_mailboxes() const override { return {}; }
    bool inheritsFrom(int ancestor) const override
    {
        // The walk starts at the parent, so in a plain chain a class is not its own ancestor. It
        // gives up after 64 steps, which ends the loop even if parents point back at each other.
        int guard = 0;
        for (auto* p = parent; p && guard < 64; p = p->parent, ++guard)
            if (p->id == ancestor) return true;
        return false;
    }
    int get_gameLayer() const override { return gameLayer; }
    void set_gameLayer(int layer)
    {
        if (layer < 1) QLOG("game layer ", layer, " of class ", id, " read as 1");
        gameLayer = layer < 1 ? 1 : layer;
    }
    int get_cols() const override { return cols; }
    int get_rows() const override { return rows; }
    bool get_moves() const override { return moves; }
    bool get_physicsRotEnabled() const override { return rotates; }
    // Needs a picture when no tileset exists yet. The tileset is made once and kept, while each
    // call adds the current imageRect and points rectangleIndex at the new entry, so a changed
    // imageRect shows only after another call.
    void updateGeometry() override
    {
        ++geometryUpdates;
        if (!tileset) tileset = platform::display::Tileset::create(image->bitmapData());
        rectangleIndex = tileset->addRect(imageRect);
    }
    std::string toString() const override { return "[Class " + std::to_string(id) + "]"; }

    int id;
    std::shared_ptr<assets::Image> image;
    // Not owned: the parent has to outlive this class, since inheritsFrom() follows the pointer.
    FixtureClass* parent;
    int gameLayer = 1;
    int cols = 1;
    int rows = 1;
    bool moves = false;
    bool rotates = false;
    bool collides = true;
    bool solid = true;
    int geometryUpdates = 0;
    std::shared_ptr<platform::display::Tileset> tileset;
};

class FixtureParticle;

class FixtureEntity : public core::IEntity {
public:
    // An entity of the class at displayPos (x, y), showing its own clone of the class picture.
    FixtureEntity(int id, FixtureClass* cls, double x, double y, std::string name = {})
        : id(id), cls(cls), name(name.empty() ? "Object " + std::to_string(id) : std::move(name))
    {
        // A clone per entity lets a test scale or move one picture without touching the class's
        // picture or its other entities.
        image = cls->image ? cls->image->clone() : nullptr;
        if (image) {
            image->bounds = cls->image->bounds;
            image->boundCenter = cls->image->boundCenter;
            image->boundRadius = cls->image->boundRadius;
        }
        displayPos = math::Vector2D(x, y);
        tile = platform::display::Tile::create();
        setDisplayPos();
    }
    int get_id() const override { return id; }
    std::optional<std::string> get_name() const override { return name; }
    core::IEntityClass* get_entityClass() const override { return cls; }
    std::string toString() const override { return "[Entity " + name + "]"; }
    std::shared_ptr<assets::Image> get_image() const override { return image; }
    core::IEntity* get_attachedTo() const override { return attachedTo; }
    core::IParticle* get_particle() const override { return particle; }
    // Without a body the origin is the picture's centre. With one it is the body's position,
    // shifted by the network error while there is one; get_fastOrigin() leaves that shift out.
    math::Vector2D get_origin() override
    {
        if (!physics) return centre();
        math::Vector2D p = physics->get_pos();
        if (physics->hasNetworkError())
            return math::Vector2D(p.x + physics->networkError.x, p.y + physics->networkError.y);
        return p;
    }
    math::Vector2D get_fastOrigin() override { return physics ? physics->get_fastPos() : centre(); }
    void preRender() override
    {
        // Counted before the early return, so an entity without a picture still records the call.
        ++preRenders;
        if (!tile || !image) return;
        tile->setTileset(cls->tileset);
        tile->setId(cls->rectangleIndex);
        const math::Vector2D origin = get_origin();
        tile->setOriginX(image->boundCenter.x);
        tile->setOriginY(image->boundCenter.y);
        // Taking the tile's origin away from this x leaves the difference of two integers, so an
        // unscaled picture starts on a whole pixel even if its bound centre has a fraction. With a
        // bound centre of 16 and an origin of 116, x is 116 and the left edge 100.
        tile->setX(image->boundCenter.x + NumberFormat::toInt(origin.x) - NumberFormat::toInt(image->boundCenter.x));
        tile->setY(image->boundCenter.y + NumberFormat::toInt(origin.y) - NumberFormat::toInt(image->boundCenter.y));
        tile->setScaleX(image->scaleX());
        tile->setScaleY(image->scaleY());
        // The tile follows get_origin() but the picture follows displayPos, so once there is a
        // body, displayPos must be kept in step with it for both to agree.
        setDisplayPos();
    }
    // Places the picture inside its sprite-mode wrapper, whole pixels.
    void setDisplayPos()
    {
        if (!image) return;
        image->setX(NumberFormat::toInt(displayPos.x));
        image->setY(NumberFormat::toInt(displayPos.y));
    }
    math::Vector2D centre() const
    {
        return image ? math::Vector2D(displayPos.x + image->boundCenter.x, displayPos.y + image->boundCenter.y)
                     : displayPos;
    }

    int id;
    FixtureClass* cls;
    std::string name;
    std::shared_ptr<assets::Image> image;
    core::IEntity* attachedTo = nullptr;
    core::IParticle* particle = nullptr;
    int preRenders = 0;
};

// The particle shares ownership of its entity, while the entity's own particle field is a plain
// pointer, so the two do not keep each other alive.
class FixtureParticle : public core::IParticle {
public:
    std::shared_ptr<core::IEntity> get_entity() const override { return entity; }
    std::shared_ptr<core::IEntity> entity;
};

class FixtureLevel : public game::ILevel {
public:
    FixtureLevel() : bgLayer(platform::display::Sprite::create()) { bgLayer->setName("background layer"); }
    std::shared_ptr<platform::display::Sprite> get_bgLayer() const override { return bgLayer; }
    const EntityMap& get_bgEntities() const override { return bgEntities; }
    const EntityMap& get_uiEntities() const override { return uiEntities; }
    std::shared_ptr<sim::ISim> get_simulator() const override { return simulator; }

    std::shared_ptr<platform::display::Sprite> bgLayer;
    EntityMap bgEntities;
    EntityMap uiEntities;
    std::shared_ptr<sim::ISim> simulator;
};

class FixtureWorld : public game::IWorld {
public:
    // Building a world also makes it the current one. The level starts as null and is not owned,
    // so the test sets it and keeps it alive.
    FixtureWorld(int width = 960, int height = 640) : viewWidth(width), viewHeight(height) { set_current(this); }
    game::ILevel* get_level() const override { return level; }
    int get_viewWidth() const override { return viewWidth; }
    int get_viewHeight() const override { return viewHeight; }

    game::ILevel* level = nullptr;
    int viewWidth;
    int viewHeight;
};

} // namespace leveltest
