#pragma once
// One relay server for the peer links, as the service's connection information lists it. The credential is a
// secret: it goes to the page and is never written to the log.

#include <string>
#include <vector>

namespace server {

struct ICEServerInfo {
    std::vector<std::string> urls;
    std::string username;
    std::string credential;
};

} // namespace server
