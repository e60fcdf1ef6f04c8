/*
 * Converts banner positions to and from their names through one shared table, so both directions
 * agree.
 */
#include "platform/net/GravityMode.h"

#include "platform/runtime/EnumNames.h"

namespace platform::net {

namespace {
const platform::runtime::EnumNames<GravityMode>& names()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static const platform::runtime::EnumNames<GravityMode> table(
        "GravityMode", {{"TOP", GravityMode::TOP}, {"BOTTOM", GravityMode::BOTTOM}});
    return table;
}
} // namespace

GravityMode gravityModeFromName(std::string_view name)
{
    return names().fromName(name);
}

std::string gravityModeName(GravityMode mode)
{
    return names().nameOf(mode);
}

} // namespace platform::net
