#pragma once
// The Logic Gate node: combines what one entity sends its inputs "a" and "b" within one processed frame and
// sends 1 when its operation holds (a signal counts as true at 1 or more). NAND, NOR, XOR and XNOR gates are
// also polled as triggers, so they can fire when nothing arrived. Records are per entity and go stale by the
// frame number alone.

#include "logic/Node.h"
#include "logic/logic/EntityStates.h"
#include "logic/logic/FrameData.h"
#include "logic/logic/GateType.h"

namespace logic::logic {

class Gate : public Node {
public:
    static inline const std::string TYPE = "logic.logic.Gate";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void trigger(const EntityPtr& entity, double time) override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void writeData(SavedRecord& record) const override;

    GateType get_gateType() const { return _gateType; }
    GateType set_gateType(GateType type);
    // Shows the type's picture from the packaged tree in the icon holder (editor only: no holder, nothing).
    void updateIcon();
    void addImage() override;

    // The record of the entity evaluated last.
    FrameData* frameData = nullptr;

private:
    // Reads "gateType" from the stored node; a missing or null key keeps the type, a bad one is logged.
    void readGateType(const Value* data);
    bool fires(const FrameData& record, int inputIndex) const;

    EntityStates<FrameData> _states;
    GateType _gateType = GateType::AND;
};

} // namespace logic::logic
