#pragma once
// The connection information a multiplayer session is made with: the signalling channel's token and host and
// the relay servers of the peer links. The token and the relay credentials are secrets and are never logged.

#include "server/ICEServerInfo.h"

#include <optional>
#include <string>
#include <vector>

namespace server {

struct RtcConnectionInfo {
    std::optional<std::string> signalToken;
    std::optional<std::string> signalHost;
    std::vector<ICEServerInfo> iceServers;
};

} // namespace server
