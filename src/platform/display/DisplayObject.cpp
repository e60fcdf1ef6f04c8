/*
 * Turns an object's position, scale, rotation and scroll offset into a matrix, and chains such
 * matrices through the parents for bounds, hit tests and point conversion. Matrices are built
 * afresh on each call, so no cached transform can go stale. Bounds and shape hits recurse down the
 * children, carrying the matrix from the current node to the target space. Property changes end in
 * invalidate(), which marks the object and its ancestors dirty, and the plain setters return early
 * on an equal value to avoid needless marking.
 */
#include "platform/display/DisplayObject.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::display {

namespace {

// Grows out to cover r. The first rectangle replaces out, since a union with its initial zero
// rectangle would drag in the origin. For example (10, 10, 5, 5) joined with (20, 0, 10, 10) gives
// (10, 0, 20, 15).
void extend(geom::Rectangle& out, bool& any, const geom::Rectangle& r)
{
    if (!any) {
        out = r;
        any = true;
        return;
    }
    double left = std::min(out.x, r.x);
    double top = std::min(out.y, r.y);
    double right = std::max(out.right(), r.right());
    double bottom = std::max(out.bottom(), r.bottom());
    out = geom::Rectangle(left, top, right - left, bottom - top);
}

// Bounds of `r` mapped through `m`, exact for zero-size rectangles too (Matrix::transformRect may treat them
// as empty).
geom::Rectangle mapRect(const geom::Matrix& m, const geom::Rectangle& r)
{
    // All four corners are needed because rotation or mirroring can make any of them the extreme
    // one. A 10 x 20 rectangle at the origin turned by 90 degrees gives (-20, 0, 20, 10).
    geom::Point corners[4] = {m.transformPoint({r.x, r.y}), m.transformPoint({r.right(), r.y}),
                              m.transformPoint({r.x, r.bottom()}), m.transformPoint({r.right(), r.bottom()})};
    double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const auto& p : corners) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

} // namespace

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject()
{
    // The mask may outlive this object through other shared owners, and its back link is a raw
    // pointer that would dangle.
    if (_mask) _mask->_maskOwner = nullptr;
}

void DisplayObject::setX(double value)
{
    if (value == _x) return;
    _x = value;
    invalidate();
}

void DisplayObject::setY(double value)
{
    if (value == _y) return;
    _y = value;
    invalidate();
}

void DisplayObject::setScaleX(double value)
{
    if (value == _scaleX) return;
    _scaleX = value;
    invalidate();
}

void DisplayObject::setScaleY(double value)
{
    if (value == _scaleY) return;
    _scaleY = value;
    invalidate();
}

void DisplayObject::setRotation(double degrees)
{
    // NaN or infinity would spread through every matrix built from this object, so such angles
    // leave the rotation as it was.
    if (!std::isfinite(degrees)) return;
    // fmod keeps the sign, leaving a value within (-360, 360) that one correction brings into
    // range: 270 becomes -90, and -180 becomes 180.
    double r = std::fmod(degrees, 360.0);
    if (r > 180)
        r -= 360;
    else if (r <= -180)
        r += 360;
    if (r == _rotation) return;
    _rotation = r;
    invalidate();
}

void DisplayObject::setAlpha(double value)
{
    // clamp lets NaN through, so it has to be stopped first.
    if (std::isnan(value)) return;
    value = std::clamp(value, 0.0, 1.0);
    if (value == _alpha) return;
    _alpha = value;
    invalidate();
}

void DisplayObject::setVisible(bool value)
{
    if (value == _visible) return;
    _visible = value;
    invalidate();
}

Stage* DisplayObject::stage() const
{
    return _stage.get();
}

void DisplayObject::setStage(Stage* stage)
{
    assignStage(stage);
}

void DisplayObject::assignStage(Stage* stage)
{
    _stage = runtime::WeakRef<Stage>::of(stage);
}

DisplayObject* DisplayObject::root()
{
    DisplayObject* node = this;
    while (node->_parent) node = node->_parent;
    return node;
}

void DisplayObject::setMask(const std::shared_ptr<DisplayObject>& mask)
{
    if (mask == _mask) return;
    if (mask.get() == this) {
        QLOG("ERROR: a display object cannot be its own mask; ignored");
        return;
    }
    if (_mask) _mask->_maskOwner = nullptr;
    // From here on the code uses _mask, not the parameter. A caller may pass another object's
    // mask(), which is a reference to the very pointer that the reset below clears.
    _mask = mask;
    if (_mask) {
        // A shape serves one masked object at a time.
        if (_mask->_maskOwner && _mask->_maskOwner != this) _mask->_maskOwner->_mask.reset();
        _mask->_maskOwner = this;
        _mask->invalidate();
    }
    invalidate();
}

void DisplayObject::setScrollRect(const std::optional<geom::Rectangle>& rect)
{
    if (rect == _scrollRect) return;
    _scrollRect = rect;
    invalidate();
}

void DisplayObject::setFilters(const std::vector<BitmapFilterPtr>& filters)
{
    std::vector<BitmapFilterPtr> copy;
    copy.reserve(filters.size());
    for (const auto& f : filters) {
        // Null entries are dropped. A list that is not empty always counts as a change, because
        // the clones are not compared with the current filters.
        if (f) copy.push_back(f->clone());
    }
    if (copy.empty() && _filters.empty()) return;
    _filters = std::move(copy);
    invalidate();
}

void DisplayObject::setBlendMode(BlendMode mode)
{
    if (mode == _blendMode) return;
    _blendMode = mode;
    invalidate();
}

void DisplayObject::setColorTransform(const geom::ColorTransform& transform)
{
    if (transform == _colorTransform) return;
    _colorTransform = transform;
    invalidate();
}

geom::Matrix DisplayObject::localMatrix() const
{
    double radians = _rotation * std::numbers::pi / 180.0;
    double cs = 1, sn = 0;
    // Keep the quarter turns exact so that rotated layouts land on whole pixels.
    if (_rotation == 90) {
        cs = 0;
        sn = 1;
    } else if (_rotation == -90) {
        cs = 0;
        sn = -1;
    } else if (_rotation == 180) {
        cs = -1;
        sn = 0;
    } else if (_rotation != 0) {
        cs = std::cos(radians);
        sn = std::sin(radians);
    }
    // Scale applies before rotation. With scaleX 2 and rotation 90, the local point (1, 0) lands
    // at (0, 2) from the object's position.
    geom::Matrix m(_scaleX * cs, _scaleX * sn, -_scaleY * sn, _scaleY * cs, _x, _y);
    if (_scrollRect) {
        // The scroll rectangle's top-left corner shows at the origin.
        m.tx -= m.a * _scrollRect->x + m.c * _scrollRect->y;
        // The offset goes through the scale and rotation first. At x 100 and scale 2, a scroll x
        // of 10 makes tx 80, so local x 10 shows at 100.
        m.ty -= m.b * _scrollRect->x + m.d * _scrollRect->y;
    }
    return m;
}

geom::Matrix DisplayObject::concatenatedMatrix() const
{
    geom::Matrix m = localMatrix();
    // Order matters: each parent's matrix applies after everything nested below it.
    for (const DisplayObject* p = _parent; p; p = p->_parent) m.concat(p->localMatrix());
    return m;
}

// Leaves out untouched when it returns false, so callers must check the result. Each content
// rectangle is mapped straight to the target, which keeps the bounds tighter under rotation than
// mapping an already enclosing box again.
bool DisplayObject::accumulateBounds(const geom::Matrix& toTarget, geom::Rectangle& out) const
{
    bool any = false;
    if (auto own = contentBounds()) extend(out, any, mapRect(toTarget, *own));
    if (const auto* container = asContainer()) {
        for (const auto& child : container->children()) {
            geom::Matrix m = child->localMatrix();
            m.concat(toTarget);
            geom::Rectangle r;
            if (child->accumulateBounds(m, r)) extend(out, any, r);
        }
    }
    return any;
}

geom::Rectangle DisplayObject::getBounds(const DisplayObject* targetSpace) const
{
    geom::Matrix toTarget;
    if (targetSpace && targetSpace != this) {
        toTarget = concatenatedMatrix();
        // Goes up to the topmost ancestor's space, then back down into the target's.
        toTarget.concat(targetSpace->concatenatedMatrix().inverted());
    }
    geom::Rectangle r;
    if (!accumulateBounds(toTarget, r)) {
        // With nothing to measure, the result is a zero-size rectangle at this object's origin in
        // the target space.
        geom::Point origin = toTarget.transformPoint({0, 0});
        return {origin.x, origin.y, 0, 0};
    }
    return r;
}

double DisplayObject::width() const
{
    geom::Rectangle r;
    return accumulateBounds(localMatrix(), r) ? r.width : 0;
}

double DisplayObject::height() const
{
    geom::Rectangle r;
    return accumulateBounds(localMatrix(), r) ? r.height : 0;
}

void DisplayObject::setWidth(double value)
{
    geom::Rectangle local;
    // Measured with the identity matrix, so the present scale has no influence; a zero width would
    // divide by zero below.
    if (!accumulateBounds(geom::Matrix(), local) || local.width == 0) return;
    double rad = _rotation * std::numbers::pi / 180.0;
    double cs = std::abs(std::cos(rad)), sn = std::abs(std::sin(rad));
    // Displayed width = |scaleX| cos * w + |scaleY| sin * h (rotation keeps its share from the other axis).
    double share = std::abs(_scaleY) * sn * local.height;
    // Unrotated content 50 wide set to 100 gets scale 2. Near a quarter turn the cosine is almost
    // 0 and would blow up the quotient, so the plain ratio is used.
    double magnitude = cs > 1e-9 ? (value - share) / (cs * local.width) : value / local.width;
    if (magnitude < 0) magnitude = 0;
    // The sign is put back so that resizing keeps a mirrored object mirrored.
    setScaleX(_scaleX < 0 ? -magnitude : magnitude);
}

void DisplayObject::setHeight(double value)
{
    geom::Rectangle local;
    if (!accumulateBounds(geom::Matrix(), local) || local.height == 0) return;
    double rad = _rotation * std::numbers::pi / 180.0;
    double cs = std::abs(std::cos(rad)), sn = std::abs(std::sin(rad));
    double share = std::abs(_scaleX) * sn * local.width;
    // At 60 degrees, 100 x 100 content with scaleX 1 has a share of about 86.6, so a height of 150
    // gives (150 - 86.6) / 50, about 1.27. A height below the share gives 0.
    double magnitude = cs > 1e-9 ? (value - share) / (cs * local.height) : value / local.height;
    if (magnitude < 0) magnitude = 0;
    setScaleY(_scaleY < 0 ? -magnitude : magnitude);
}

geom::Point DisplayObject::localToGlobal(const geom::Point& point) const
{
    return concatenatedMatrix().transformPoint(point);
}

geom::Point DisplayObject::globalToLocal(const geom::Point& point) const
{
    return concatenatedMatrix().inverted().transformPoint(point);
}

bool DisplayObject::hitTestPoint(double x, double y, bool shapeFlag) const
{
    if (!shapeFlag) {
        geom::Rectangle r;
        if (!accumulateBounds(concatenatedMatrix(), r)) return false;
        // All four edges count as inside, so a zero-size rectangle can still be hit at its own
        // point.
        return x >= r.x && x <= r.right() && y >= r.y && y <= r.bottom();
    }
    // Any visible content of the subtree under the point.
    struct Walk {
        static bool hit(const DisplayObject& o, const geom::Matrix& toStage, double x, double y)
        {
            // Hiding an object rules out its whole subtree here, whereas the bounds test above
            // counts hidden children.
            if (!o.visible()) return false;
            geom::Point local = toStage.inverted().transformPoint({x, y});
            if (o.hitTestContent(local.x, local.y)) return true;
            if (const auto* c = o.asContainer()) {
                for (const auto& child : c->children()) {
                    geom::Matrix m = child->localMatrix();
                    m.concat(toStage);
                    if (hit(*child, m, x, y)) return true;
                }
            }
            return false;
        }
    };
    return Walk::hit(*this, concatenatedMatrix(), x, y);
}

double DisplayObject::mouseX() const
{
    Stage* s = stage();
    // Without a stage, the last pointer position known to Stage stands in.
    return globalToLocal(s ? s->pointer() : Stage::lastPointer()).x;
}

double DisplayObject::mouseY() const
{
    Stage* s = stage();
    return globalToLocal(s ? s->pointer() : Stage::lastPointer()).y;
}

void DisplayObject::invalidate()
{
    ++_treeChanges;
    _renderDirty = true;
    for (DisplayObject* p = _parent; p; p = p->_parent) p->_renderDirty = true;
    // A mask changes what its masked object shows.
    if (_maskOwner && _maskOwner != this) {
        _maskOwner->_renderDirty = true;
        // The masked object may sit in another branch, so its ancestors need marking separately
        // from the mask's own.
        for (DisplayObject* p = _maskOwner->_parent; p; p = p->_parent) p->_renderDirty = true;
    }
}

void DisplayObject::collectPropagationPath(std::vector<events::EventDispatcher*>& ancestors) const
{
    // Nearest parent first, topmost ancestor last; the object itself is not added.
    for (DisplayObjectContainer* p = _parent; p; p = p->_parent) ancestors.push_back(p);
}

} // namespace platform::display
