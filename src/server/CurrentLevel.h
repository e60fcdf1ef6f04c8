#pragma once
// The id of the current level as the multiplayer layer stamps and compares it; none while no level is
// current, when no message is sent or accepted.

#include <optional>

namespace server {

class CurrentLevel {
public:
    static std::optional<int> id();
};

} // namespace server
