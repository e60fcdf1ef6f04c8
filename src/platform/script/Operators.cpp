/*
 * Works out the result of one operator from the kinds of its operands and keeps no state between
 * calls. binary() tests for two Ints first, then for two numbers, then for text, and this order
 * decides the kind of the result. A pair that no test accepts leaves the switch and ends in a
 * single throw that names the operator and both kinds. Int arithmetic takes a detour through
 * unsigned numbers so that it wraps instead of overflowing.
 */
#include "platform/script/Operators.h"

#include "platform/runtime/Error.h"

#include <cmath>
#include <cstdint>

namespace platform::script {

namespace {
[[noreturn]] void invalid(Expr::Op op, const Value& left, const Value& right)
{
    throw runtime::Error(std::string("Invalid operation: ") + Value::kindName(left.kind()) + " " + Operators::text(op) +
                         " " + Value::kindName(right.kind()));
}

// Two's-complement wrapping without signed overflow.
int32_t wrap(uint32_t v)
{
    return static_cast<int32_t>(v);
}

// Pairs with wrap(): operands go in as unsigned, the result comes back signed. 2147483647 + 1 is
// 0x80000000 in between and returns as -2147483648.
uint32_t bits(int32_t v)
{
    return static_cast<uint32_t>(v);
}

// The length is checked before the append, so an oversized text is not built. A result of exactly
// MAX_TEXT_LENGTH bytes is still allowed.
Value join(const Value& left, const Value& right)
{
    std::string text = left.toText();
    std::string tail = right.toText();
    if (text.size() + tail.size() > Operators::MAX_TEXT_LENGTH)
        throw runtime::Error("Text too long: more than " + std::to_string(Operators::MAX_TEXT_LENGTH) + " bytes");
    text += tail;
    return Value::fromString(std::move(text));
}

// Reduces the operands to an order of -1, 0 or 1, which the operator then reads. Two Ints are
// compared exactly, a mixed pair as doubles; a text against a number is an error.
bool compare(Expr::Op op, const Value& left, const Value& right)
{
    int order = 0;
    if (left.isInt() && right.isInt()) {
        order = left.asInt() < right.asInt() ? -1 : (left.asInt() > right.asInt() ? 1 : 0);
    } else if (left.isNumber() && right.isNumber()) {
        double a = left.toNumber();
        double b = right.toNumber();
        // NaN has no order. Left at 0 it would make <= and >= true, so all four comparisons answer
        // false here.
        if (std::isnan(a) || std::isnan(b)) return false;
        order = a < b ? -1 : (a > b ? 1 : 0);
    } else if (left.isString() && right.isString()) {
        // Texts compare byte by byte, not by language or numeric value: "Z" comes before "a", and
        // "10" before "9".
        int c = left.asString().compare(right.asString());
        order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    } else {
        invalid(op, left, right);
    }
    switch (op) {
    case Expr::Op::Lt:
        return order < 0;
    case Expr::Op::Le:
        return order <= 0;
    case Expr::Op::Gt:
        return order > 0;
    // Stands for Ge, the one comparison left of the four that binary() passes on.
    default:
        return order >= 0;
    }
}
} // namespace

// Operand kinds are strict: ! takes a Bool only, so !0 is an error, and ~ takes an Int only.
Value Operators::unary(Expr::Op op, const Value& operand)
{
    switch (op) {
    case Expr::Op::Neg:
        // Subtracting from an unsigned 0 lets the smallest Int negate to itself instead of
        // overflowing.
        if (operand.isInt()) return Value::fromInt(wrap(0u - bits(operand.asInt())));
        if (operand.isFloat()) return Value::fromFloat(-operand.asFloat());
        break;
    case Expr::Op::Not:
        if (operand.isBool()) return Value::fromBool(!operand.asBool());
        break;
    case Expr::Op::BitNot:
        if (operand.isInt()) return Value::fromInt(~operand.asInt());
        break;
    default:
        break;
    }
    throw runtime::Error(std::string("Invalid operation: ") + text(op) + " " + Value::kindName(operand.kind()));
}

Value Operators::binary(Expr::Op op, const Value& left, const Value& right)
{
    const bool ints = left.isInt() && right.isInt();
    const bool numbers = left.isNumber() && right.isNumber();
    switch (op) {
    case Expr::Op::Add:
        if (ints) return Value::fromInt(wrap(bits(left.asInt()) + bits(right.asInt())));
        if (numbers) return Value::fromFloat(left.toNumber() + right.toNumber());
        // Reached only when the operands are not both numbers, so 1 + 2 adds, while a text on one
        // side is enough to join.
        if (left.isString() || right.isString()) return join(left, right);
        break;
    case Expr::Op::Sub:
        if (ints) return Value::fromInt(wrap(bits(left.asInt()) - bits(right.asInt())));
        if (numbers) return Value::fromFloat(left.toNumber() - right.toNumber());
        break;
    case Expr::Op::Mul:
        if (ints) return Value::fromInt(wrap(bits(left.asInt()) * bits(right.asInt())));
        if (numbers) return Value::fromFloat(left.toNumber() * right.toNumber());
        break;
    case Expr::Op::Div:
        // IEEE division: x / 0 is an infinity or NaN, never a trap.
        if (numbers) return Value::fromFloat(left.toNumber() / right.toNumber());
        break;
    case Expr::Op::Mod:
        if (ints) {
            if (right.asInt() == 0) throw runtime::Error("Division by zero");
            // INT_MIN % -1 overflows in C++; its remainder is 0.
            if (right.asInt() == -1) return Value::fromInt(0);
            // The remainder takes the sign of the left operand: -7 % 3 is -1.
            return Value::fromInt(left.asInt() % right.asInt());
        }
        // A zero divisor raises no error once a Float is involved: fmod() gives NaN. 5.5 % 2 is
        // 1.5.
        if (numbers) return Value::fromFloat(std::fmod(left.toNumber(), right.toNumber()));
        break;
    case Expr::Op::Shl:
        // Shifting by 32 or more is undefined in C++, so only the low five bits of the count are
        // used: 1 << 33 is 1 << 1, which is 2.
        if (ints) return Value::fromInt(wrap(bits(left.asInt()) << (right.asInt() & 31)));
        break;
    case Expr::Op::Shr:
        // Keeps the sign, unlike UShr, which shifts zeros in: -8 >> 1 is -4, but -8 >>> 1 is
        // 2147483644.
        if (ints) return Value::fromInt(left.asInt() >> (right.asInt() & 31));
        break;
    case Expr::Op::UShr:
        if (ints) return Value::fromInt(wrap(bits(left.asInt()) >> (right.asInt() & 31)));
        break;
    case Expr::Op::BitAnd:
        if (ints) return Value::fromInt(left.asInt() & right.asInt());
        break;
    case Expr::Op::BitOr:
        if (ints) return Value::fromInt(left.asInt() | right.asInt());
        break;
    case Expr::Op::BitXor:
        if (ints) return Value::fromInt(left.asInt() ^ right.asInt());
        break;
    case Expr::Op::Eq:
        // Equality does not reach invalid(): how unlike kinds compare is left to Value::equals().
        return Value::fromBool(left.equals(right));
    case Expr::Op::Ne:
        return Value::fromBool(!left.equals(right));
    case Expr::Op::Lt:
    case Expr::Op::Le:
    case Expr::Op::Gt:
    case Expr::Op::Ge:
        return Value::fromBool(compare(op, left, right));
    default:
        break;
    }
    invalid(op, left, right);
}

const char* Operators::text(Expr::Op op)
{
    switch (op) {
    case Expr::Op::Add:
        return "+";
    case Expr::Op::Sub:
    case Expr::Op::Neg:
        return "-";
    case Expr::Op::Mul:
        return "*";
    case Expr::Op::Div:
        return "/";
    case Expr::Op::Mod:
        return "%";
    case Expr::Op::Shl:
        return "<<";
    case Expr::Op::Shr:
        return ">>";
    case Expr::Op::UShr:
        return ">>>";
    case Expr::Op::BitAnd:
        return "&";
    case Expr::Op::BitOr:
        return "|";
    case Expr::Op::BitXor:
        return "^";
    case Expr::Op::Eq:
        return "==";
    case Expr::Op::Ne:
        return "!=";
    case Expr::Op::Lt:
        return "<";
    case Expr::Op::Le:
        return "<=";
    case Expr::Op::Gt:
        return ">";
    case Expr::Op::Ge:
        return ">=";
    case Expr::Op::Not:
        return "!";
    case Expr::Op::BitNot:
        return "~";
    case Expr::Op::None:
        break;
    }
    // None is what the parser stores for a plain assignment, hence this sign.
    return "=";
}

} // namespace platform::script
