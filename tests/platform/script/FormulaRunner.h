#pragma once
// Runs formulas the way the expression node does: one interpreter, Math, Std, A, a, B and b set before
// every run.

#include "platform/script/Interp.h"
#include "platform/script/Parser.h"
#include "platform/script/StdLib.h"

#include <string>

namespace scripttest {

class FormulaRunner {
public:
    platform::script::Value run(const std::string& formula, int a = 0, int b = 0)
    {
        platform::script::Parser parser;
        auto program = parser.parseString(formula);
        auto& vars = interp.variables();
        vars["Math"] = platform::script::StdLib::mathNamespace();
        vars["Std"] = platform::script::StdLib::stdNamespace();
        vars["A"] = vars["a"] = platform::script::Value::fromInt(a);
        vars["B"] = vars["b"] = platform::script::Value::fromInt(b);
        return interp.execute(program);
    }

    // The text of the error a formula raises (parsing or running), or "" when it raises none.
    std::string errorOf(const std::string& formula, int a = 0, int b = 0)
    {
        try {
            run(formula, a, b);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    platform::script::Interp interp;
};

} // namespace scripttest
