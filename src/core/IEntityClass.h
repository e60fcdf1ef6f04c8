#pragma once
// What rendering, physics and the entity image read of an object type. EntityClass implements it; the message
// registry's view of a class (util::IMessageClass) is part of it, so there is one class interface, not two.
// Plain settings are fields here, written by the class itself (its record reader, the object-type window);
// what the class computes or keeps under its own type is reached through the accessors.

#include "platform/geom/Rectangle.h"
#include "platform/runtime/Json.h"
#include "util/IMessageClass.h"

#include <memory>
#include <optional>
#include <string>

namespace assets {
class Image;
}
namespace game {
class ILevel;
}
namespace platform::physics {
class CbType;
}

namespace core {

class IEntityClass : public util::IMessageClass {
public:
    // The class this one inherits from, or null.
    IEntityClass* get_parent() const override = 0;
    // True when an ancestor (parent, the parent's parent, ...) has the id; the class itself does not count.
    virtual bool inheritsFrom(int id) const = 0;

    // The game layer the class's entities are drawn in: 1 or more. A stored value below 1 is clamped by the
    // class (with a log line); readers still take anything below 1 as 1.
    virtual int get_gameLayer() const = 0;
    // Grid cells one frame of the class spans, across and down (1 or more).
    virtual int get_cols() const = 0;
    virtual int get_rows() const = 0;
    // The class's entities get dynamic bodies.
    virtual bool get_moves() const = 0;
    // Physics may rotate the class's entities.
    virtual bool get_physicsRotEnabled() const = 0;
    // Makes or refreshes the class's tile set over its image's bitmap and sets rectangleIndex.
    virtual void updateGeometry() = 0;
    // The class's text form, for log lines; EntityClass gives its name and layer as well.
    virtual std::string toString() const { return "[EntityClass] id:" + std::to_string(get_id()); }

    // One frame of the class's image within its bitmap, pixels.
    platform::geom::Rectangle imageRect;
    // The class's rectangle in its tile set; -1 until updateGeometry has run.
    int rectangleIndex = -1;
    // The class is drawn in the UI set (and ignores gravity).
    bool uiGlobalLayer = false;
    // "circle", "rectangle", "capsule" or "polygon"; none when the record has none. The body builder writes its
    // default back here.
    std::optional<std::string> collider;
    bool gravityEnabled = false;
    double restitution = 0;
    double friction = 0.5;
    double density = 1;
    // The class's own collision tag, made with the class.
    std::shared_ptr<platform::physics::CbType> collisionType;

    // What the world, its library and the level use of a class. The concrete class is also an event
    // dispatcher: it sends "complete" once its sprite and behaviour loads have both ended.
    virtual std::string get_name() const { return ""; }
    virtual int set_id(int v) { return v; }
    // Drawn in the background set; tested before uiGlobalLayer.
    virtual bool get_bgGlobalLayer() const { return false; }
    // "none", "local" or "global"; none before the record is read.
    virtual std::optional<std::string> get_persistence() const { return std::nullopt; }
    virtual void set_persistence(const std::optional<std::string>& value) { }
    // The parent's id as stored in the record; 0 for none.
    virtual int get_parentId() const { return 0; }
    virtual void updateParent(IEntityClass* parent) { }
    virtual void unmarshallFromJSON(const platform::runtime::Json::Value& record) { }
    virtual void loadAssets() { }
    virtual void loadBehaviors() { }
    virtual std::shared_ptr<assets::Image> get_image() const { return nullptr; }
    // 0 none, 1 shared, 2 pawn.
    virtual int get_replicationPolicy() const { return 0; }
    // The class has a behaviour graph of its own.
    virtual bool hasBehaviorComponent() const { return false; }
    virtual bool get_networkEnabled() const { return false; }
    // A class with a Shared Block registers its entities with the network registry.
    virtual void set_networkEnabled(bool value) { }
    // Puts the class's HUD components into the level's UI layer, or takes them off.
    virtual void refreshUI(game::ILevel& level) { }
    virtual void removeUI() { }
    virtual void reset() { }
    virtual void cleanup() { }
};

} // namespace core
