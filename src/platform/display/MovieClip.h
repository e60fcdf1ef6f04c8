#pragma once
// The root container of the display list (Lib::current()); a sprite with a single frame.

#include "platform/display/Sprite.h"

#include <memory>

namespace platform::display {

class MovieClip : public Sprite {
public:
    MovieClip() = default;
    static std::shared_ptr<MovieClip> create() { return std::make_shared<MovieClip>(); }
};

using MovieClipPtr = std::shared_ptr<MovieClip>;

} // namespace platform::display
