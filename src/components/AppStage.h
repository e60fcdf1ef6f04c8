#pragma once
// The stage that widgets listen on for gestures that may end anywhere: the one of the program's root display
// object, or, while there is none, the widget's own.

#include "platform/display/DisplayObject.h"
#include "platform/display/Lib.h"
#include "platform/display/Stage.h"

#include <memory>

namespace components {

inline std::shared_ptr<platform::display::Stage> appStage(const platform::display::DisplayObject* fallback = nullptr)
{
    platform::display::Stage* s = nullptr;
    if (auto root = platform::display::Lib::current()) s = root->stage();
    if (!s && fallback) s = fallback->stage();
    if (!s) return nullptr;
    return std::static_pointer_cast<platform::display::Stage>(s->shared_from_this());
}

} // namespace components
