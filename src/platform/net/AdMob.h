#pragma once
// Mobile ads. The desktop shows none: every call returns at once, nothing is shown and the interstitial
// handler is never called. Calls are recorded in order so probes can see what a game asked for.

#include "platform/net/GravityMode.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::net {

class AdMob {
public:
    static void enableTestingAds();
    static void initAndroid(const std::string& bannerId, const std::string& interstitialId, GravityMode gravity);
    static void initIOS(const std::string& bannerId, const std::string& interstitialId, GravityMode gravity);
    static void showBanner();
    static void hideBanner();
    static void showInterstitial();
    // Receives "CLOSED" and the like on platforms with ads; kept, never called here.
    static std::function<void(const std::string& status)> onInterstitialEvent;

    // "initAndroid(banner, interstitial, TOP)" ... in call order.
    static const std::vector<std::string>& calls();
    static void clearCalls();

private:
    static std::vector<std::string>& log();
};

} // namespace platform::net
