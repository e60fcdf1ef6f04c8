/*
 * Keeps the root clip in the current runtime context, so switching context switches root.
 * Attaching with a null stage still sets the root; replacing it leaves the stage's children
 * untouched.
 */
#include "platform/display/Lib.h"

#include "platform/runtime/RuntimeContext.h"

namespace platform::display {

namespace {
// The root clip of the runtime context.
struct Root {
    MovieClipPtr clip;
};
} // namespace

MovieClipPtr& Lib::root()
{
    return runtime::RuntimeContext::current().get<Root>().clip;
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
