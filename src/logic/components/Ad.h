#pragma once
// Shows and hides a banner advertisement and shows a full-screen one, firing "close" once that is closed.
// The first node made in a run sets the ad extension up with its settings and receives its events; the
// desktop shows no ads and sends no events.

#include "logic/Node.h"

#include <memory>
#include <optional>
#include <string>

namespace core {
class IEntity;
}

namespace logic::components {

class Ad : public Node {
public:
    inline static const std::string TEST_BANNER_ID = "ca-app-pub-3940256099942544/6300978111";
    inline static const std::string TEST_INTERSTITIAL_ID = "ca-app-pub-3940256099942544/1033173712";
    // The ad extension was set up (once per run).
    static inline bool admobInitialized = false;

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    // What the extension reports about the full-screen ad ("CLOSED" once the user closed it).
    void onInterstitialEvent(const std::string& status);

    std::string bannerIdIos = TEST_BANNER_ID;
    std::string bannerIdAndroid = TEST_BANNER_ID;
    std::string interstitialIdIos = TEST_INTERSTITIAL_ID;
    std::string interstitialIdAndroid = TEST_INTERSTITIAL_ID;
    bool testMode = true;
    std::optional<std::string> gravityMode = std::string("TOP");
    // The entity and value of the last "full"; the entity is not kept alive for it.
    std::weak_ptr<core::IEntity> pendingEntity;
    int pendingVal = 0;

private:
    void initExtension();
    void logSettings() const;
};

} // namespace logic::components
