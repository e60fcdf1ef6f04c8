#pragma once
// Runs parsed formulas. One interpreter keeps one table of named values, `variables`, across runs: a formula
// that assigns a name not declared with var leaves it there for the next run. Locals declared with var live
// until their block ends. Every run counts its evaluation steps and stops with a run error beyond the limit.
// Errors of a run (unknown names, wrong types, Int % 0, the step and text limits) raise
// platform::runtime::Error inside the layer; callers outside it go through the try wrappers (tryExecute,
// tryEvaluate), which hand a run error back as a value, so no throw leaves them.

#include "platform/runtime/Error.h"
#include "platform/script/Program.h"
#include "platform/script/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::script {

class Interp {
public:
    static constexpr int DEFAULT_STEP_LIMIT = 100000;
    // Most bytes of new text one run may build (each join and each text a function returns counts), so a
    // formula cannot spend its time copying large texts around within the step limit.
    static constexpr size_t TEXT_BUDGET = 16 << 20;

    // What a run gave: its value, or the error that ended it (the value is null then).
    struct Outcome {
        Value value;
        std::optional<runtime::Error> error;
        bool ok() const { return !error; }
    };

    // The value of the program (its last statement; null for an empty one). Throws the run's error.
    Value execute(const Program& program);
    // execute() with its error caught and handed back.
    Outcome tryExecute(const Program& program);
    // Parses `text` and runs it; a parse error is handed back like a run error.
    Outcome tryEvaluate(std::string_view text);

    std::unordered_map<std::string, Value>& variables() { return _variables; }
    const std::unordered_map<std::string, Value>& variables() const { return _variables; }

    // Most nodes one run may evaluate.
    int stepLimit() const { return _stepLimit; }
    void setStepLimit(int limit) { _stepLimit = limit; }

private:
    Value eval(const Expr& expr);
    Value lookup(const Expr& expr) const;
    void store(const std::string& name, Value value);
    const Value& charge(const Value& value);

    std::unordered_map<std::string, Value> _variables;
    std::vector<std::pair<std::string, Value>> _locals;
    int _steps = 0;
    size_t _textBytes = 0;
    int _stepLimit = DEFAULT_STEP_LIMIT;
};

} // namespace platform::script
