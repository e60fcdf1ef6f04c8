/*
 * Inserts children through the raw path after checking the index, and leaves a child already in
 * place untouched.
 */
#include "components/SimpleSprite.h"

#include "platform/runtime/Error.h"

#include <string>

namespace components {

std::shared_ptr<SimpleSprite> SimpleSprite::create()
{
    auto sprite = std::make_shared<SimpleSprite>();
    sprite->addChildren();
    return sprite;
}

platform::display::DisplayObjectPtr SimpleSprite::addChildAt(platform::display::DisplayObjectPtr child, int index)
{
    // Checked before the null test, so a bad index raises even for a null child. An index equal to
    // the count appends.
    if (index > numChildren() || index < 0) {
        throw platform::runtime::Error("Invalid index position " + std::to_string(index));
    }
    if (!child) return nullptr;
    if (child->parent() == this && getChildIndex(child.get()) == index) return child;
    return insertChildRaw(child, index);
}

} // namespace components
