#pragma once
// The operators of the formula language and their typing. Int op Int stays Int for + - * % and the bit
// operators (32-bit, wrapping); / always gives a Float; a Float operand makes the result Float; + with a text
// on either side joins the text forms; comparisons give Bool. Anything else raises platform::runtime::Error,
// and so does Int % 0: nothing here can trap.

#include "platform/script/Expr.h"
#include "platform/script/Value.h"

#include <cstddef>

namespace platform::script {

class Operators {
public:
    // Longest text a formula may build, in bytes; joining beyond it is a run error.
    static constexpr size_t MAX_TEXT_LENGTH = 1 << 20;

    static Value unary(Expr::Op op, const Value& operand);
    static Value binary(Expr::Op op, const Value& left, const Value& right);
    // The operator as written ("+", ">>>", "!").
    static const char* text(Expr::Op op);
};

} // namespace platform::script
