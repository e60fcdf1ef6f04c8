/*
 * Runs a user's formula on two integers kept for each entity. Setting the text parses it, or takes
 * the program from a table shared by the nodes, and evaluate either stores an operand or binds
 * both as variables, runs the program and sends the result. The node has one program and one
 * interpreter for all entities; only the operands are kept per entity. Parse and run failures both
 * end up in errorMessage and are displayed. Resets put operands back to the defaults but leave the
 * formula alone.
 */
#include "logic/logic/Expression.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/script/Conversion.h"
#include "platform/script/Parser.h"
#include "platform/script/StdLib.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <string>
#include <unordered_map>

namespace logic::logic {

using platform::runtime::Json;
using platform::script::Conversion;

namespace {
// Programs parsed without error, by their text: a graph holds many Expression nodes of the same few formulas, and
// a program is immutable and shared, so each distinct text is parsed once. Bounded, as texts come with
// downloaded games and from typing in the editor: emptied when full.
constexpr size_t PARSED_FORMULAS_MAX = 512;

// The function-local static is made on the first call and shared by every Expression node.
std::unordered_map<std::string, platform::script::Program>& parsedFormulas()
{
    static std::unordered_map<std::string, platform::script::Program> programs;
    return programs;
}
} // namespace

void Expression::construct(IBehaviorHost& host, const Value* data)
{
    _interp = std::make_unique<platform::script::Interp>();
    _states.clear();
    defaults = {0, 0};
    name = "Expression";
    passIndices = {false, false, true};
    inputNames = {"A", "B", "eval"};
    outputNames = {"out"};
    iconName = "calculator.png";
    // "A", "B" and "out" may be linked to each other, so a result can feed the next run.
    static const Value PORTS = Value{{"input", Value::array({true, true})}, {"output", Value::array({true})}};
    initNode(host, data, 3, 1, &PORTS);
    registerForReset();
    if (data && data->is_object()) {
        const Value* stored = Json::find(*data, "expression");
        if (stored && stored->is_string())
            set_expression(stored->get<std::string>());
        else if (stored && !stored->is_null())
            QLOG(toString(), " unable to deserialize property:expression from data object:", Json::stringify(*data));
        // The defaults are read here, before any signal, because an entity's operands are copied
        // from them on its first one.
        defaults[0] = readDefault(data, "default0");
        defaults[1] = readDefault(data, "default1");
        const Value* tag = Json::find(*data, "tag");
        set_tag(tag && !tag->is_null() ? std::optional<std::string>(Json::toText(*tag)) : std::nullopt);
    }
    set_status(_expr);
}

// Dereferences data without a check, so construct calls it only inside the branch where data is
// known to be an object. Going through text lets the number 5 and the string "5" both give 5.
int Expression::readDefault(const Value* data, const char* key)
{
    const Value* stored = Json::find(*data, key);
    if (!stored || stored->is_null()) return 0;
    if (stored->is_object() || stored->is_array()) {
        QLOG(toString(), " unable to deserialize property:", key, " from data object:", Json::stringify(*data));
        return 0;
    }
    return Conversion::parseInt(Json::toText(*stored)).value_or(0);
}

void Expression::writeData(SavedRecord& record) const
{
    record.text("expression", _expr);
    record.value("default0", defaults[0]);
    record.value("default1", defaults[1]);
    record.text("tag", get_tag());
    Node::writeData(record);
}

std::optional<std::string> Expression::set_expression(const std::optional<std::string>& text)
{
    // Null leaves the text, the program and the error message as they were.
    if (!text) {
        QLOG("um, not going to bother compiling null...");
        return text;
    }
    // Stored before parsing, so a text that fails to parse is still what get_expression returns
    // and writeData saves, even while _program holds an earlier formula.
    _expr = text;
    errorMessage = std::nullopt;
    auto& parsed = parsedFormulas();
    if (auto known = parsed.find(*text); known != parsed.end()) {
        _program = known->second;
        platform::runtime::Log::write(__FILE__, __LINE__, "NEW EXPR: " + *text);
        return text;
    }
    platform::script::Parser parser;
    // The program is kept as parsed: our programs have no byte form to round-trip through.
    try {
        // A failed parse throws before the assignment and the insert below, so only texts that
        // parsed enter the table and a bad one is parsed and reported again each time it is set.
        _program = parser.parseString(*text);
        // Each node holds its own Program, so emptying the table only costs a new parse the next
        // time a text is set.
        if (parsed.size() >= PARSED_FORMULAS_MAX) parsed.clear();
        parsed.emplace(*text, _program);
    } catch (const platform::runtime::Error& e) {
        if (e.code() != 0) {
            QLOG("Error #", e.code());
            errorMessage = "Error #" + std::to_string(e.code());
        } else {
            QLOG("Error message : ", e.what());
            errorMessage = std::string(e.what());
        }
    } catch (const std::exception& e) {
        QLOG("Unknown exception : ", e.what());
        errorMessage = "Unknown error:" + std::string(e.what());
    }
    if (errorMessage) displayErrors(std::nullopt);
    // Joined without a stream: every Expression node read logs it.
    platform::runtime::Log::write(__FILE__, __LINE__, "NEW EXPR: " + *text);
    return text;
}

void Expression::runError(const std::string& message)
{
    errorMessage = "Unknown error:" + message;
    displayErrors(std::nullopt);
    QLOG("ERROR:", *errorMessage);
}

void Expression::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // The defaults are copied only when the entity has no entry yet; changing them later does not
    // touch stored operands until a reset.
    Operands& operands = _states.ensure(entity, defaults);
    if (inputIndex == 0 || inputIndex == 1) {
        operands[static_cast<size_t>(inputIndex)] = value;
        return;
    }
    // Copied out before the run, so this evaluation uses one fixed pair even if a flow stores new
    // operands.
    const int a = operands[0];
    const int b = operands[1];
    if (_program.isNull()) {
        QLOG("ERROR: null program found in Expression!");
        set_expression(_expr);
        errorMessage = "Invalid expression found";
        displayErrors(errorMessage);
        return;
    }
    using platform::script::StdLib;
    using platform::script::Value;
    // Bound anew before every run, since the interpreter is shared by all entities of the node:
    // this replaces the previous entity's operands and anything a formula assigned to these names.
    auto& vars = _interp->variables();
    vars["Math"] = StdLib::mathNamespace();
    vars["Std"] = StdLib::stdNamespace();
    vars["A"] = vars["a"] = Value::fromInt(a);
    vars["B"] = vars["b"] = Value::fromInt(b);
    // Both failure paths below leave this at 0, and it is still sent.
    int result = 0;
    // A copy: the run keeps its program even if a flow replaces the node's.
    const platform::script::Program program = _program;
    auto outcome = _interp->tryExecute(program);
    if (!outcome.ok()) {
        runError(outcome.error->what());
    } else {
        try {
            result = Conversion::resultToInt(outcome.value);
        } catch (const std::exception& e) {
            runError(e.what());
        }
    }
    evaluateOutputs(entity, result, 0);
}

std::optional<Expression::Operands> Expression::operandsOf(const EntityPtr& entity)
{
    if (Operands* o = _states.find(entity)) return *o;
    return std::nullopt;
}

void Expression::reset(bool flag)
{
    Node::reset(flag);
    // The list holds shared pointers, so the entities stay alive during the loop. Those that
    // cannot be reset keep their operands, which is why the map is not simply cleared.
    for (const auto& e : _states.liveEntities())
        if (e->get_canReset()) resetEntity(*e);
}

void Expression::resetEntity(core::IEntity& entity)
{
    // An entity without an entry needs nothing, as its first signal starts from the defaults
    // anyway.
    if (Operands* o = _states.find(entity)) *o = defaults;
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Expression::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Expression>::create(*this, "logic-math-expression");
}

} // namespace logic::logic
