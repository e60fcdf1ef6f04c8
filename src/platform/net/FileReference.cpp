/*
 * Stands in for a file picker that never has a pick; neither method touches the stored name or
 * data, so both stay empty.
 */
#include "platform/net/FileReference.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"

namespace platform::net {

bool FileReference::browse()
{
    QLOG("WARNING: there is no file dialog on this desktop build; nothing to pick");
    return false;
}

void FileReference::load()
{
    throw platform::runtime::Error("Error #2037: no file was picked to load");
}

} // namespace platform::net
