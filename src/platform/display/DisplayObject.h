#pragma once
// Base of everything on the display list: its transform (position, scale, rotation in degrees clockwise),
// visibility, alpha, clip (scroll rectangle, mask), filters, blend mode and colour transform, and the links to its
// parent and stage. Parents own their children through shared_ptr; parent and stage are non-owning back links.
// Any change that alters what is drawn marks the object and its ancestors render-dirty, up to the stage.

#include "platform/display/BitmapFilter.h"
#include "platform/display/BlendMode.h"
#include "platform/events/EventDispatcher.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::display {

class DisplayObjectContainer;
class InteractiveObject;
class Renderer;
struct RenderState;
class Stage;

class DisplayObject : public events::EventDispatcher {
public:
    ~DisplayObject() override;

    // Position in the parent's coordinates (pixels); never rounded.
    double x() const { return _x; }
    void setX(double value);
    double y() const { return _y; }
    void setY(double value);
    // Negative scales mirror.
    double scaleX() const { return _scaleX; }
    void setScaleX(double value);
    double scaleY() const { return _scaleY; }
    void setScaleY(double value);
    // Degrees, clockwise on screen; kept in (-180, 180].
    double rotation() const { return _rotation; }
    void setRotation(double degrees);
    // 0..1, multiplies down the tree. An object at alpha 0 still takes the pointer.
    double alpha() const { return _alpha; }
    void setAlpha(double value);
    // A hidden object and its subtree are neither drawn nor hit; they still get "enterFrame".
    bool visible() const { return _visible; }
    void setVisible(bool value);
    const std::string& name() const { return _name; }
    void setName(const std::string& value) { _name = value; }

    // Displayed size in the parent's coordinates: the bounds of the own content and of every child (hidden ones
    // included) after scale and rotation. Setting it changes the scale to match; nothing happens while the
    // unscaled bounds are empty along that axis.
    virtual double width() const;
    virtual void setWidth(double value);
    virtual double height() const;
    virtual void setHeight(double value);

    DisplayObjectContainer* parent() const { return _parent; }
    // The stage this object is on; null while it is off the list unless one was set explicitly.
    Stage* stage() const;
    // Gives an object that is off the list a stage to work with (focus, stage listeners, drags). Adding it to a
    // container on the stage or removing it from one replaces this.
    void setStage(Stage* stage);
    // The topmost ancestor (this object when it has no parent).
    DisplayObject* root();

    // The clip shape; not drawn while it serves as a mask. Null disables.
    const std::shared_ptr<DisplayObject>& mask() const { return _mask; }
    void setMask(const std::shared_ptr<DisplayObject>& mask);
    // The object whose mask this is, or null.
    DisplayObject* maskedObject() const { return _maskOwner; }
    bool isMask() const { return _maskOwner != nullptr; }

    // Drawing and hits are clipped to this rectangle of the object's own coordinates, and its top-left corner
    // shows at the object's origin. std::nullopt disables.
    const std::optional<geom::Rectangle>& scrollRect() const { return _scrollRect; }
    void setScrollRect(const std::optional<geom::Rectangle>& rect);

    // Assigning copies the list (each filter cloned); an empty list clears. Filters do not change width/height.
    const std::vector<BitmapFilterPtr>& filters() const { return _filters; }
    void setFilters(const std::vector<BitmapFilterPtr>& filters);

    BlendMode blendMode() const { return _blendMode; }
    void setBlendMode(BlendMode mode);

    // The object's own colour transform (alpha not included: that is alpha()).
    const geom::ColorTransform& colorTransform() const { return _colorTransform; }
    void setColorTransform(const geom::ColorTransform& transform);

    // Own coordinates -> parent's coordinates (scroll offset, scale, rotation, position).
    geom::Matrix localMatrix() const;
    // Own coordinates -> stage coordinates (or the topmost ancestor's when off the list).
    geom::Matrix concatenatedMatrix() const;
    // Bounds of the content and all children in `targetSpace`'s coordinates (null or this: own coordinates).
    geom::Rectangle getBounds(const DisplayObject* targetSpace) const;

    geom::Point localToGlobal(const geom::Point& point) const;
    geom::Point globalToLocal(const geom::Point& point) const;
    // Whether stage point (x, y) lies in the bounds (shapeFlag false) or on drawn content of this subtree.
    bool hitTestPoint(double x, double y, bool shapeFlag = false) const;

    // The pointer in this object's coordinates.
    double mouseX() const;
    double mouseY() const;

    // Marks the object for re-rendering (and every ancestor, up to the stage), and counts a change of the
    // display list (noteTreeChange).
    void invalidate();
    // How many times the display list changed in a way that may change what lies under a still pointer: moves,
    // adds and removes, visibility, content, and the pointer flags (mouseEnabled, mouseChildren, hand cursor).
    // Only ever grows; the stage compares it to skip its per-frame roll-over check when nothing changed.
    // Read by the stage every frame: inline, one load.
    static uint64_t treeChanges() { return _treeChanges; }
    static void noteTreeChange() { ++_treeChanges; }
    bool isRenderDirty() const { return _renderDirty; }
    void clearRenderDirty() { _renderDirty = false; }

    // Draws what the object itself shows (not its children) in the state the renderer computed for it.
    virtual void renderContent(Renderer& renderer, const RenderState& state) { }

    // What the object itself shows, in its own coordinates; std::nullopt when it shows nothing.
    virtual std::optional<geom::Rectangle> contentBounds() const { return std::nullopt; }
    // Whether the own content covers local point (x, y) (fills of any alpha and painted strokes count).
    virtual bool hitTestContent(double localX, double localY) const { return false; }

    virtual InteractiveObject* asInteractive() { return nullptr; }
    virtual DisplayObjectContainer* asContainer() { return nullptr; }
    const InteractiveObject* asInteractive() const { return const_cast<DisplayObject*>(this)->asInteractive(); }
    const DisplayObjectContainer* asContainer() const { return const_cast<DisplayObject*>(this)->asContainer(); }

protected:
    DisplayObject();

    void collectPropagationPath(std::vector<events::EventDispatcher*>& ancestors) const override;

    // The stage back link of this object alone (no descendants, no events).
    void assignStage(Stage* stage);

private:
    friend class DisplayObjectContainer;
    friend class Stage;

    // Union of the content and children bounds mapped through `toTarget`; false when there is nothing.
    bool accumulateBounds(const geom::Matrix& toTarget, geom::Rectangle& out) const;

    // Program-wide and only growing: nothing compares it across runtime contexts but for equality with a count
    // taken in the same one.
    static inline uint64_t _treeChanges = 0;

    double _x = 0;
    double _y = 0;
    double _scaleX = 1;
    double _scaleY = 1;
    double _rotation = 0;
    double _alpha = 1;
    bool _visible = true;
    bool _renderDirty = true;
    std::string _name;

    DisplayObjectContainer* _parent = nullptr;
    runtime::WeakRef<Stage> _stage;

    std::shared_ptr<DisplayObject> _mask;
    DisplayObject* _maskOwner = nullptr;
    std::optional<geom::Rectangle> _scrollRect;
    std::vector<BitmapFilterPtr> _filters;
    BlendMode _blendMode = BlendMode::NORMAL;
    geom::ColorTransform _colorTransform;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

} // namespace platform::display
