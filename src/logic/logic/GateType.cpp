/*
 * Converts gate types to their names and back through one table.
 */
#include "logic/logic/GateType.h"

#include <array>

namespace logic::logic {

namespace {
// Indexed by the enum's value, so both must keep the same order.
const std::array<const char*, 6> GATE_TYPE_NAMES = {"AND", "OR", "NAND", "NOR", "XOR", "XNOR"};
}

std::string gateTypeName(GateType type)
{
    return GATE_TYPE_NAMES[static_cast<size_t>(type)];
}

std::optional<GateType> gateTypeByName(const std::string& name)
{
    for (size_t i = 0; i < GATE_TYPE_NAMES.size(); ++i)
        if (name == GATE_TYPE_NAMES[i]) return static_cast<GateType>(i);
    return std::nullopt;
}

} // namespace logic::logic
