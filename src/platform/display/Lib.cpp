#include "platform/display/Lib.h"

namespace platform::display {

MovieClipPtr& Lib::root()
{
    static MovieClipPtr clip;
    return clip;
}

MovieClipPtr Lib::current()
{
    return root();
}

MovieClipPtr Lib::attachRoot(const StagePtr& stage)
{
    auto clip = MovieClip::create();
    if (stage) stage->addChildAt(clip, 0);
    root() = clip;
    return clip;
}

void Lib::setCurrent(MovieClipPtr clip)
{
    root() = std::move(clip);
}

} // namespace platform::display
