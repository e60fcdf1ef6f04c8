/*
 * Forwards content() to the owning Loader, answering null when none is set.
 */
#include "platform/net/LoaderInfo.h"

#include "platform/net/Loader.h"

namespace platform::net {

platform::display::DisplayObjectPtr LoaderInfo::content() const
{
    return _loader ? _loader->content() : nullptr;
}

} // namespace platform::net
