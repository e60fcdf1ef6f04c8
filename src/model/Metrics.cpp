/*
 * Passes usage events to functions of the hosting page through ExternalInterface and returns at
 * once when no page is available; logEvent adds the user id as it stands at the call.
 */
#include "model/Metrics.h"

#include "model/User.h"
#include "platform/net/ExternalInterface.h"
#include "platform/runtime/Log.h"

namespace model {

using platform::net::ExternalInterface;

void Metrics::trackEvent(const std::string& group, const std::string& name)
{
    if (!ExternalInterface::available()) return;
    ExternalInterface::call("trackEvent", {"gameClient", group, name});
}

void Metrics::logEvent(const std::string& name)
{
    if (!ExternalInterface::available()) return;
    QLOG("Mixpanel Event:", name, " for user:", User::id);
    ExternalInterface::call("quarvel.logEvent", {User::id, name});
}

} // namespace model
