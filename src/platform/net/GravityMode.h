#pragma once
// Where an ad banner sits. Built from its name; an unknown name raises platform::runtime::Error.

#include <string>
#include <string_view>

namespace platform::net {

enum class GravityMode { TOP, BOTTOM };

GravityMode gravityModeFromName(std::string_view name);
std::string gravityModeName(GravityMode mode);

} // namespace platform::net
