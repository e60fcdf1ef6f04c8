#pragma once
// Opens a web page in the desktop's browser. Addresses come from game data, so only http and https are
// opened, and never through a shell: "xdg-open" is started with the address as its one argument and is not
// waited for. A relative address ("/behavior_handbook/#gates", "help.html") is resolved against the base set
// with setBaseURL (the asset host). The window target is accepted and ignored: the browser decides.

#include "platform/net/URLRequest.h"

#include <functional>
#include <string>

namespace platform::net {

class URLNavigator {
public:
    // Starts the opener for `url`; returns false when it could not be started.
    using Opener = std::function<bool(const std::string& url)>;

    // Refuses (text without the query) an address that is not http or https after resolution, a relative
    // address without a base, and an opener that cannot be started: logged, false returned.
    static bool navigateToURL(const URLRequest& request, const std::string& target = "_blank");

    static void setBaseURL(const std::string& base);
    static const std::string& baseURL();
    // The absolute address navigateToURL would open; throws platform::runtime::Error where it refuses.
    static std::string resolve(const std::string& url);

    // Replaces how pages are opened (tests record instead of starting a browser); empty restores xdg-open.
    static void setOpener(Opener opener);
    // The default opener: posix_spawnp("xdg-open", {"xdg-open", url}) with a detached reaper.
    static bool spawnOpener(const std::string& url);
};

} // namespace platform::net
