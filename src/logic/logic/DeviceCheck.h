#pragma once
// The Device Check node: passes each signal to the output naming the kind of device the game runs on; this
// program runs on desktops, so always "desktop".

#include "logic/Node.h"

namespace logic::logic {

class DeviceCheck : public Node {
public:
    static inline const std::string TYPE = "logic.logic.DeviceCheck";
    static constexpr int BROWSER = 0;
    static constexpr int MOBILE = 1;
    static constexpr int DESKTOP = 2;

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
};

} // namespace logic::logic
