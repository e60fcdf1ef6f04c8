/*
 * Gives a sprite its own Graphics for bounds, hits and drawing, and lets one sprite at a time
 * follow the pointer. startDrag records the sprite, offset and limits in a Drag slot held by the
 * runtime context, updateDrag moves the sprite to match a stage position, and stopDrag or the
 * sprite's destructor empties the slot.
 */
#include "platform/display/Sprite.h"

#include "platform/display/Graphics.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/runtime/RuntimeContext.h"
#include "platform/runtime/WeakRef.h"

#include <algorithm>

namespace platform::display {

namespace {

// The one drag of the program (a service of the runtime context).
struct Drag {
    runtime::WeakRef<Sprite> sprite;
    bool lockCenter = false;
    double offsetX = 0; // sprite position minus pointer, in the parent's coordinates
    double offsetY = 0;
    std::optional<geom::Rectangle> bounds; // normalised

    Sprite* current() const { return sprite.get(); }
};

Drag& theDrag()
{
    return runtime::RuntimeContext::current().get<Drag>();
}

// The pointer in the coordinates of `sprite`'s parent.
geom::Point pointerInParent(const Sprite& sprite, double stageX, double stageY)
{
    if (auto* parent = sprite.parent()) return parent->globalToLocal({stageX, stageY});
    return {stageX, stageY};
}

} // namespace

Sprite::Sprite() : _graphics(std::make_shared<Graphics>())
{
    _graphics->setChangeCallback([this] { invalidate(); });
}

Sprite::~Sprite()
{
    // The slot is emptied only when it refers to this sprite, so destroying another one leaves a
    // running drag alone.
    auto* drag = runtime::RuntimeContext::findLive<Drag>();
    if (drag && drag->sprite.address() == this) *drag = Drag{};
}

void Sprite::startDrag(bool lockCenter, const std::optional<geom::Rectangle>& bounds)
{
    Drag drag;
    drag.sprite = runtime::WeakRef<Sprite>::of(this);
    drag.lockCenter = lockCenter;
    // std::clamp in updateDrag needs its low bound not to exceed the high one, which a negative
    // width or height would break.
    if (bounds) drag.bounds = bounds->normalized();
    Stage* s = stage();
    geom::Point stagePointer = s ? s->pointer() : Stage::lastPointer();
    geom::Point p = pointerInParent(*this, stagePointer.x, stagePointer.y);
    // With x at 100 and the pointer at 130 the offset is -30, so a move to 150 puts the sprite at
    // 120 without a jump. With lockCenter the offset stays 0 and the sprite's position lands on
    // the pointer.
    if (!lockCenter) {
        drag.offsetX = x() - p.x;
        drag.offsetY = y() - p.y;
    }
    theDrag() = drag;
}

void Sprite::stopDrag()
{
    theDrag() = Drag{};
}

Sprite* Sprite::draggedSprite()
{
    return theDrag().current();
}

void Sprite::updateDrag(double stageX, double stageY)
{
    const Drag& drag = theDrag();
    Sprite* sprite = drag.current();
    if (!sprite) return;
    // Holds the sprite until both setters have run, even if one of them leads to its release.
    auto keep = drag.sprite.lock();
    geom::Point p = pointerInParent(*sprite, stageX, stageY);
    double nx = p.x + drag.offsetX;
    double ny = p.y + drag.offsetY;
    if (drag.bounds) {
        // The limits apply to the sprite's position, not its drawn area: with x 0 and width 200,
        // an nx of 230 becomes 200.
        nx = std::clamp(nx, drag.bounds->x, drag.bounds->x + drag.bounds->width);
        ny = std::clamp(ny, drag.bounds->y, drag.bounds->y + drag.bounds->height);
    }
    sprite->setX(nx);
    sprite->setY(ny);
}

std::optional<geom::Rectangle> Sprite::contentBounds() const
{
    if (_graphics->isEmpty()) return std::nullopt;
    return _graphics->bounds();
}

bool Sprite::hitTestContent(double localX, double localY) const
{
    return !_graphics->isEmpty() && _graphics->hitTest(localX, localY);
}

void Sprite::renderContent(Renderer& renderer, const RenderState& state)
{
    if (!_graphics->isEmpty()) renderer.drawGraphics(*_graphics, state);
}

} // namespace platform::display
