#pragma once
// The Expression node: runs the user's formula over two operands per entity. "A" and "B" store an operand,
// "eval" runs the formula with the entity's A and B (also visible as a and b, with Math and Std) and sends its
// integer value on "out". The formula runs only in the sandboxed interpreter of our platform layer, with its
// step and text budgets; a failed run sends 0 and shows its error on the node. Stateful: resets restore the
// operands of resettable entities to the defaults.

#include "logic/Node.h"
#include "logic/logic/EntityStates.h"
#include "platform/script/Interp.h"
#include "platform/script/Program.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace logic::logic {

class Expression : public Node {
public:
    static inline const std::string TYPE = "logic.logic.Expression";
    using Operands = std::array<int, 2>;

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void writeData(SavedRecord& record) const override;
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;

    const std::optional<std::string>& get_expression() const { return _expr; }
    // Parses the text; a text that does not parse keeps the earlier program running and shows the error.
    std::optional<std::string> set_expression(const std::optional<std::string>& text);
    bool hasProgram() const { return !_program.isNull(); }

    // The starting A (0) and B (1) of every entity.
    Operands defaults = {0, 0};
    // The entity's current A and B, or nothing before its first signal.
    std::optional<Operands> operandsOf(const EntityPtr& entity);
    platform::script::Interp& get_interp() { return *_interp; }

private:
    // A stored default: its text form parsed as an integer; 0 when it holds none.
    int readDefault(const Value* data, const char* key);
    void runError(const std::string& message);

    std::unique_ptr<platform::script::Interp> _interp;
    EntityStates<Operands> _states;
    std::optional<std::string> _expr;
    platform::script::Program _program;
};

} // namespace logic::logic
