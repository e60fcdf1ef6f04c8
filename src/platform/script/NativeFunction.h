#pragma once
// A function written in C++ that formulas may call (Math.sin, Std.int ...). It checks its own arguments and
// raises platform::runtime::Error for wrong ones, which the interpreter reports as a run error.

#include "platform/script/Value.h"

#include <functional>
#include <span>
#include <string>

namespace platform::script {

class NativeFunction {
public:
    using Body = std::function<Value(std::span<const Value> args)>;

    NativeFunction(std::string name, Body body) : _name(std::move(name)), _body(std::move(body)) { }

    // Full name for messages, e.g. "Math.sin".
    const std::string& name() const { return _name; }
    Value call(std::span<const Value> args) const { return _body(args); }

private:
    std::string _name;
    Body _body;
};

} // namespace platform::script
