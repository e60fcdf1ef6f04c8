#pragma once
// The display sprite of a node or a port, made when something first reaches for it. A graph that is only played
// places its nodes and ports and reads those places back (trigger and link order) but never shows them, so the
// place is kept here and handed to the sprite once one is made. Reaching it through `->`, `*`, get(), ptr() or
// a shared pointer makes it; x(), y(), setX(), setY(), parent() and made() never do. Once released (the node's
// cleanup) it reads as absent and is never made again.

#include <memory>

namespace components {
class SimpleSprite;
}
namespace platform::display {
class DisplayObjectContainer;
}

namespace logic {

class ViewSprite {
public:
    using Ptr = std::shared_ptr<::components::SimpleSprite>;

    // Made at once when `makeNow` (the editor, whose views listen from the start), else when first reached.
    explicit ViewSprite(bool makeNow = false);

    // False once released.
    explicit operator bool() const { return !_released; }
    bool made() const { return _sprite != nullptr; }

    // The sprite, made now when it was not yet; null once released.
    const Ptr& ptr() const;
    ::components::SimpleSprite* get() const { return ptr().get(); }
    ::components::SimpleSprite* operator->() const { return get(); }
    ::components::SimpleSprite& operator*() const { return *get(); }
    template <typename T> operator std::shared_ptr<T>() const { return ptr(); }

    double x() const;
    double y() const;
    void setX(double value);
    void setY(double value);
    // The sprite's display parent; null while it is not made.
    platform::display::DisplayObjectContainer* parent() const;

    // Ends the view: hands back the sprite (null when none was made) and reads as absent from now on.
    Ptr release();

private:
    mutable Ptr _sprite;
    double _x = 0;
    double _y = 0;
    bool _released = false;
};

} // namespace logic
