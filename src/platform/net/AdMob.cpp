/*
 * Writes each ad request as a line of text into one list shared by the whole process. The request
 * methods append to it, calls() reads it and clearCalls() empties it.
 */
#include "platform/net/AdMob.h"

namespace platform::net {

std::function<void(const std::string&)> AdMob::onInterstitialEvent;

std::vector<std::string>& AdMob::log()
{
    // Built on first use, so a call made during static initialisation already finds a list.
    static std::vector<std::string> entries;
    return entries;
}

const std::vector<std::string>& AdMob::calls()
{
    // The live list, not a copy: later requests show up in it, and may invalidate iterators a
    // caller holds.
    return log();
}

void AdMob::clearCalls()
{
    log().clear();
}

void AdMob::enableTestingAds()
{
    log().push_back("enableTestingAds()");
}

void AdMob::initAndroid(const std::string& bannerId, const std::string& interstitialId, GravityMode gravity)
{
    log().push_back("initAndroid(" + bannerId + ", " + interstitialId + ", " + gravityModeName(gravity) + ")");
}

void AdMob::initIOS(const std::string& bannerId, const std::string& interstitialId, GravityMode gravity)
{
    log().push_back("initIOS(" + bannerId + ", " + interstitialId + ", " + gravityModeName(gravity) + ")");
}

void AdMob::showBanner()
{
    log().push_back("showBanner()");
}

void AdMob::hideBanner()
{
    log().push_back("hideBanner()");
}

void AdMob::showInterstitial()
{
    log().push_back("showInterstitial()");
}

} // namespace platform::net
