#pragma once
// The six operations of the Logic Gate, in their stored order; stored and shown by name ("NAND").

#include <optional>
#include <string>

namespace logic::logic {

enum class GateType { AND, OR, NAND, NOR, XOR, XNOR };

// "AND" ... "XNOR".
std::string gateTypeName(GateType type);
// The type of that exact name, or nothing.
std::optional<GateType> gateTypeByName(const std::string& name);

} // namespace logic::logic
