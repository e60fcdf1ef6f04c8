/*
 * Keeps a position in plain numbers until a sprite is needed, then lets the sprite be the only
 * holder of it. Readers and setters choose between the two by testing `_sprite`.
 */
#include "logic/ViewSprite.h"

#include "components/SimpleSprite.h"

#include <utility>

namespace logic {

ViewSprite::ViewSprite(bool makeNow)
{
    if (makeNow) ptr();
}

const ViewSprite::Ptr& ViewSprite::ptr() const
{
    if (!_sprite && !_released) {
        // The stored place moves into the new sprite here; from then on `_x` and `_y` are not
        // consulted while it exists.
        _sprite = std::make_shared<::components::SimpleSprite>();
        _sprite->setX(_x);
        _sprite->setY(_y);
    }
    return _sprite;
}

double ViewSprite::x() const
{
    return _sprite ? _sprite->x() : _x;
}

double ViewSprite::y() const
{
    return _sprite ? _sprite->y() : _y;
}

void ViewSprite::setX(double value)
{
    if (_sprite)
        _sprite->setX(value);
    else
        _x = value;
}

void ViewSprite::setY(double value)
{
    if (_sprite)
        _sprite->setY(value);
    else
        _y = value;
}

platform::display::DisplayObjectContainer* ViewSprite::parent() const
{
    return _sprite ? _sprite->parent() : nullptr;
}

ViewSprite::Ptr ViewSprite::release()
{
    // Set so that a later ptr() returns null instead of making a second sprite.
    _released = true;
    _x = 0;
    _y = 0;
    return std::exchange(_sprite, nullptr);
}

} // namespace logic
