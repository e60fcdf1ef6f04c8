/*
 * Loads a node's ad settings, sets the ad extension up from them once, and turns graph signals
 * into show and hide calls. The setup is the last step of construct, and a static flag shared by
 * the nodes keeps it from running twice. "banner" and "hide" fire their outputs at once. "full"
 * only stores its entity and value, and the event handler fires "close" from them later.
 */
#include "logic/components/Ad.h"

#include "core/IEntity.h"
#include "platform/net/AdMob.h"
#include "platform/net/GravityMode.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::components {

namespace {
// Builds the saved key for a text member from a pointer to that member, so one getter and setter
// pair serves all four ids. An absent value becomes empty text.
SavedKey adText(const std::string& key, std::string Ad::*field)
{
    return SavedKey::text<Ad>(
        key, [field](const Ad& n) { return std::optional<std::string>(n.*field); },
        [field](Ad& n, const std::optional<std::string>& v) { n.*field = v.value_or(""); });
}
} // namespace

void Ad::construct(IBehaviorHost& host, const Value* data)
{
    QLOG("New AdMob Node");
    name = "Ad";
    iconName = "wtf.png";
    passIndices = {true, true, true};
    inputNames = {"banner", "full", "hide"};
    outputNames = {"out", "close", "out"};
    initNode(host, data, 3, 3);
    serializable(data, {adText("bannerIdIos", &Ad::bannerIdIos), adText("bannerIdAndroid", &Ad::bannerIdAndroid),
                        adText("interstitialIdIos", &Ad::interstitialIdIos),
                        adText("interstitialIdAndroid", &Ad::interstitialIdAndroid),
                        SavedKey::boolean<Ad>(
                            "testMode", [](const Ad& n) { return n.testMode; }, [](Ad& n, bool v) { n.testMode = v; }),
                        SavedKey::text<Ad>(
                            "gravityMode", [](const Ad& n) { return n.gravityMode; },
                            [](Ad& n, const std::optional<std::string>& v) { n.gravityMode = v; })});
    // Must follow serializable, because the setup passes the stored ids, test mode and gravity on
    // to the extension.
    initExtension();
}

void Ad::logSettings() const
{
    QLOG("testMode:", testMode);
    QLOG("bannerIdAndroid:", bannerIdAndroid);
    QLOG("bannerIdIos:", bannerIdIos);
    QLOG("interstitialIdAndroid:", interstitialIdAndroid);
    QLOG("interstitialIdIos:", interstitialIdIos);
}

void Ad::initExtension()
{
    // Later nodes leave here, so they neither repeat the setup nor replace the event handler of
    // the first one.
    if (admobInitialized) return;
    QLOG("********************");
    if (testMode) {
        QLOG("TEST MODE ENABLED");
        platform::net::AdMob::enableTestingAds();
    } else {
        QLOG("TEST MODE DISABLED");
    }
    QLOG("********************");
    // The name is dereferenced further down, so an absent one has to be replaced before that.
    if (!gravityMode) {
        QLOG("Error: GravityMode cannot be null!");
        gravityMode = "TOP";
    }
    logSettings();
    // The handler sits in a static member that can outlive the node. A weak pointer keeps it from
    // holding the node alive, and an event arriving after the node is gone is dropped.
    std::weak_ptr<Node> weak = weak_from_this();
    platform::net::AdMob::onInterstitialEvent = [weak](const std::string& status) {
        if (auto node = std::static_pointer_cast<Ad>(weak.lock())) node->onInterstitialEvent(status);
    };
    platform::net::GravityMode gravity = platform::net::GravityMode::TOP;
    try {
        gravity = platform::net::gravityModeFromName(*gravityMode);
    } catch (const platform::runtime::Error&) {
        // `gravity` still holds TOP when the lookup throws, so just the node's own name has to be
        // brought in line.
        QLOG("Error: unknown GravityMode '", *gravityMode, "', using TOP");
        gravityMode = "TOP";
    }
    platform::net::AdMob::initAndroid(bannerIdAndroid, interstitialIdAndroid, gravity);
    platform::net::AdMob::initIOS(bannerIdIos, interstitialIdIos, gravity);
    admobInitialized = true;
}

void Ad::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    QLOG("********************");
    QLOG("Evaluate ad behavior");
    QLOG("********************");
    QLOG("admobInitialized:", admobInitialized);
    logSettings();
    if (inputIndex == 0) {
        QLOG("show banner");
        platform::net::AdMob::showBanner();
        evaluateOutputs(entity, value, 0);
    } else if (inputIndex == 1) {
        QLOG("show interstitial");
        platform::net::AdMob::showInterstitial();
        // No output fires here: the pair waits for the "CLOSED" event, which sends it through
        // output 1.
        pendingEntity = entity;
        pendingVal = value;
    } else if (inputIndex == 2) {
        QLOG("hide banner");
        platform::net::AdMob::hideBanner();
        evaluateOutputs(entity, value, 2);
    }
}

void Ad::onInterstitialEvent(const std::string& status)
{
    QLOG("*** Ad event: ", status, " ***");
    if (status != "CLOSED") return;
    QLOG("Ad was closed");
    // A "full" entity released since then gets no "close".
    auto entity = pendingEntity.lock();
    // Two checks are needed, as an entity can still be held by someone after it has lost its
    // class.
    if (!entity || !entity->get_entityClass()) return;
    QLOG("Evaluate outputs - e:", entity->toString(), " v:", pendingVal);
    evaluateOutputs(entity, pendingVal, 1);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Ad::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Ad>::create(*this, "mobile-device-ad");
}

} // namespace logic::components
