#pragma once
// Chooses the blend mode of the tile of the entity whose graph runs by number (0 normal, 1 add, 2 subtract,
// 3 multiply, 4 screen; other numbers clamp to that range) and sends the clamped number on.

#include "logic/properties/ActionNode.h"
#include "platform/display/BlendMode.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace logic::properties {

class Blending : public ActionNode {
public:
    // The modes' names by number, as the panel offers them and the log shows them.
    static inline const std::array<std::string, 5> modeNames = {"0 - normal", "1 - add", "2 - subtract", "3 - multiply",
                                                                "4 - screen"};

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;

    // The display modes by number, filled by the construction.
    std::vector<platform::display::BlendMode> modeList;
    std::optional<std::string> mode;
};

} // namespace logic::properties
