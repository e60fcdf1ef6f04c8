#pragma once
// Requests a level change: with no level name, to the level after the current one (found by name); with
// "Restart Current", to the current level again; otherwise to the last level bearing that name.

#include "logic/Node.h"

#include <optional>
#include <string>

namespace logic::gameflow {

class NextLevel : public Node {
public:
    inline static const std::string RESTART_CURRENT = "Restart Current";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;

    const std::optional<std::string>& get_levelName() const { return _levelName; }
    void set_levelName(const std::optional<std::string>& value);

private:
    std::optional<std::string> _levelName;
};

} // namespace logic::gameflow
