#pragma once
// The Filter node: compares each signal on "in" with a comparison value and forwards it unchanged on "pass"
// when the comparison holds, on "fail" otherwise. The comparison value is the node's `gateVal`, or the one an
// entity sent to "value". Stateful: node resets drop the values of resettable entities.

#include "logic/Node.h"
#include "logic/logic/EntityStates.h"

#include <array>
#include <optional>
#include <string>

namespace logic::logic {

class Filter : public Node {
public:
    static inline const std::string TYPE = "logic.logic.Filter";
    static inline const std::string FILTER_LESS_THAN = "less than";
    static inline const std::string FILTER_GREATER_THAN = "greater than";
    static inline const std::string FILTER_EQUAL_TO = "equal to";
    static inline const std::string FILTER_NOT_EQUAL_TO = "not equal to";
    static inline const std::string FILTER_LESS_THAN_OR_EQUAL_TO = "less than or equal to";
    static inline const std::string FILTER_GREATER_THAN_OR_EQUAL_TO = "greater than or equal to";
    static inline const std::array<std::string, 6> modes = {
        FILTER_LESS_THAN,    FILTER_GREATER_THAN,          FILTER_EQUAL_TO,
        FILTER_NOT_EQUAL_TO, FILTER_LESS_THAN_OR_EQUAL_TO, FILTER_GREATER_THAN_OR_EQUAL_TO};

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void writeData(SavedRecord& record) const override;
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;

    // The comparison; none (a stored node without a mode) passes everything.
    const std::optional<std::string>& get_mode() const { return _mode; }
    std::optional<std::string> set_mode(const std::optional<std::string>& text);
    void updateStatus(int value);
    // Whether `value` passes against `c` in the node's mode.
    bool passes(int value, int c) const;
    // The entity's own comparison value, or nothing when it uses gateVal.
    std::optional<int> valueOf(const EntityPtr& entity);

    int gateVal = 0;

private:
    EntityStates<int> _entities;
    std::optional<std::string> _mode = FILTER_GREATER_THAN;
};

} // namespace logic::logic
