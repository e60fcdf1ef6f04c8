/*
 * Runs a parsed formula by walking its expression tree recursively. execute() resets the per-run
 * state and calls eval(), which dispatches on the node kind, evaluates the children and leaves
 * arithmetic to Operators and calls to the native functions. Names resolve through a stack of
 * block locals first and the interpreter's variables second; the variables are not cleared between
 * runs. Two budgets, evaluated nodes and bytes of text produced, stop runaway formulas with a
 * runtime::Error, which the try methods return as part of the outcome.
 */
#include "platform/script/Interp.h"

#include "platform/runtime/Error.h"
#include "platform/script/Namespace.h"
#include "platform/script/NativeFunction.h"
#include "platform/script/Operators.h"
#include "platform/script/Parser.h"

#include <array>

namespace platform::script {

namespace {
// Drops the locals declared inside a block when it ends, also when it ends by an error.
class LocalScope {
public:
    explicit LocalScope(std::vector<std::pair<std::string, Value>>& locals) : _locals(locals), _mark(locals.size()) { }
    ~LocalScope() { _locals.resize(_mark); }
    LocalScope(const LocalScope&) = delete;
    LocalScope& operator=(const LocalScope&) = delete;

private:
    std::vector<std::pair<std::string, Value>>& _locals;
    // Number of locals when the scope began. Scopes must nest, since ending one cuts the shared
    // list back to this length.
    size_t _mark;
};

// There is no truthiness: a number, text or null used as a condition is an error, and `what` names
// the place in the message.
bool condition(const Value& value, const char* what)
{
    if (!value.isBool())
        throw runtime::Error(std::string(what) + " must be a Bool, not " + Value::kindName(value.kind()));
    return value.asBool();
}
} // namespace

Value Interp::execute(const Program& program)
{
    if (program.isNull()) throw runtime::Error("No program to run");
    // Both budgets count per run, so a long run does not use up the allowance of the next one.
    _steps = 0;
    _textBytes = 0;
    _locals.clear();
    // Covers a var evaluated outside any block, whose local would otherwise stay in the list after
    // the run.
    LocalScope scope(_locals);
    return eval(program.root());
}

// Only runtime::Error becomes part of the outcome; other exceptions pass through. On error the
// value is a default Value.
Interp::Outcome Interp::tryExecute(const Program& program)
{
    try {
        return {execute(program), std::nullopt};
    } catch (const runtime::Error& error) {
        return {Value(), error};
    }
}

Interp::Outcome Interp::tryEvaluate(std::string_view text)
{
    try {
        // Parsing sits inside the try, so a runtime::Error from the parser is reported the same
        // way as one from the run.
        Program program = Parser().parseString(text);
        return {execute(program), std::nullopt};
    } catch (const runtime::Error& error) {
        return {Value(), error};
    }
}

Value Interp::eval(const Expr& expr)
{
    // Each node visited costs one step, so 1 + 2 costs three: the Binary node and two literals.
    // Exactly _stepLimit steps are still allowed.
    if (++_steps > _stepLimit)
        throw runtime::Error("Formula ran too long: more than " + std::to_string(_stepLimit) + " steps");

    switch (expr.kind) {
    case Expr::Kind::Literal:
        return expr.value;
    case Expr::Kind::Identifier:
        return lookup(expr);
    case Expr::Kind::Field: {
        Value base = eval(*expr.children[0]);
        if (!base.isNamespace())
            throw runtime::Error("Cannot read field '" + expr.name + "' of " + Value::kindName(base.kind()));
        // field() gives a pointer, null for an unknown name; the value is copied out on return,
        // before `base` goes away.
        const Value* field = base.asNamespace().field(expr.name);
        if (!field) throw runtime::Error(base.asNamespace().name() + " has no field '" + expr.name + "'");
        return *field;
    }
    case Expr::Kind::Call: {
        // The callee is evaluated and checked before the arguments, so calling a non-function
        // fails without running their side effects.
        Value callee = eval(*expr.children[0]);
        if (!callee.isFunction()) throw runtime::Error(std::string("Cannot call ") + Value::kindName(callee.kind()));
        // Calls of Math and Std take at most two arguments: keep those off the heap.
        size_t count = expr.children.size() - 1;
        if (count <= 2) {
            std::array<Value, 2> args;
            for (size_t i = 0; i < count; ++i) args[i] = eval(*expr.children[i + 1]);
            // The span is cut to `count`, so the function sees the number of arguments written,
            // not the two array places.
            return charge(callee.asFunction().call(std::span<const Value>(args.data(), count)));
        }
        std::vector<Value> args;
        args.reserve(count);
        for (size_t i = 1; i < expr.children.size(); ++i) args.push_back(eval(*expr.children[i]));
        return charge(callee.asFunction().call(args));
    }
    case Expr::Kind::Unary:
        return Operators::unary(expr.op, eval(*expr.children[0]));
    case Expr::Kind::Binary: {
        // The left side gets its own statement because C++ does not fix the order in which call
        // arguments are evaluated, and either side may assign a variable.
        Value left = eval(*expr.children[0]);
        return charge(Operators::binary(expr.op, left, eval(*expr.children[1])));
    }
    case Expr::Kind::And:
        // When the left side is false the right one is not evaluated, so neither its side effects
        // nor a wrong type there shows up.
        if (!condition(eval(*expr.children[0]), "Operand of &&")) return Value::fromBool(false);
        return Value::fromBool(condition(eval(*expr.children[1]), "Operand of &&"));
    case Expr::Kind::Or:
        if (condition(eval(*expr.children[0]), "Operand of ||")) return Value::fromBool(true);
        return Value::fromBool(condition(eval(*expr.children[1]), "Operand of ||"));
    case Expr::Kind::Conditional:
        if (condition(eval(*expr.children[0]), "Condition")) return eval(*expr.children[1]);
        // An if without else whose condition is false yields a default Value.
        return expr.children.size() > 2 ? eval(*expr.children[2]) : Value();
    case Expr::Kind::Assign: {
        Value value;
        if (expr.op == Expr::Op::None) {
            value = eval(*expr.children[0]);
        } else {
            // The old value is read before the right side runs: with x = 1, x += (x = 5) gives 6.
            // An unknown name fails here, whereas plain assignment creates it.
            Value current = lookup(expr);
            value = charge(Operators::binary(expr.op, current, eval(*expr.children[0])));
        }
        store(expr.name, value);
        return value;
    }
    case Expr::Kind::Block: {
        LocalScope scope(_locals);
        Value last;
        // Only the last child's value survives; an empty block gives a default Value.
        for (const auto& child : expr.children) last = eval(*child);
        return last;
    }
    case Expr::Kind::Var: {
        Value value = expr.children.empty() ? Value() : eval(*expr.children[0]);
        // The initializer was evaluated before this entry exists, so var x = x + 1 reads an outer
        // x. Redeclaring a name adds an entry that hides the earlier one.
        _locals.emplace_back(expr.name, std::move(value));
        return Value();
    }
    }
    return Value();
}

// Adds the size of a text result to the run's total and hands the value back. The total never
// shrinks: building 20 bytes and then 40 counts as 60, even if the first text is gone. The check
// comes after the text was built. The returned reference is the argument itself, so callers must
// copy it before a temporary argument dies.
const Value& Interp::charge(const Value& value)
{
    if (value.isString()) {
        _textBytes += value.asString().size();
        if (_textBytes > TEXT_BUDGET)
            throw runtime::Error("Formula built too much text: more than " + std::to_string(TEXT_BUDGET) + " bytes");
    }
    return value;
}

Value Interp::lookup(const Expr& expr) const
{
    // Newest first, so an inner declaration hides an outer one of the same name.
    for (auto it = _locals.rbegin(); it != _locals.rend(); ++it) {
        if (it->first == expr.name) return it->second;
    }
    auto it = _variables.find(expr.name);
    if (it == _variables.end()) throw runtime::Error("Unknown variable: " + expr.name);
    return it->second;
}

// Searches in the same order as lookup(), so an assignment changes the variable that a read would
// find. A name found nowhere becomes an interpreter variable, not a local, and outlives the block.
void Interp::store(const std::string& name, Value value)
{
    for (auto it = _locals.rbegin(); it != _locals.rend(); ++it) {
        if (it->first == name) {
            it->second = std::move(value);
            return;
        }
    }
    _variables[name] = std::move(value);
}

} // namespace platform::script
