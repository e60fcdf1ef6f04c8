/*
 * Creates values of each kind and provides their text form, equality and kind name. The factories
 * assign to the variant, whose active alternative alone decides kind(); toText and equals switch
 * on that kind before they use the matching accessor.
 */
#include "platform/script/Value.h"

#include "platform/script/Conversion.h"
#include "platform/script/Namespace.h"
#include "platform/script/NativeFunction.h"

namespace platform::script {

// kind() is the variant's index cast to Kind, so the alternatives must stay in the order of the
// enum: bool is index 1, as is Kind::Bool.
Value Value::fromBool(bool v)
{
    Value value;
    value._data = v;
    return value;
}

Value Value::fromInt(int32_t v)
{
    Value value;
    value._data = v;
    return value;
}

Value Value::fromFloat(double v)
{
    Value value;
    value._data = v;
    return value;
}

Value Value::fromString(std::string v)
{
    Value value;
    value._data = std::make_shared<const std::string>(std::move(v));
    return value;
}

// The pointer must not be null: the value would still count as a Namespace, and asNamespace()
// dereferences it.
Value Value::fromNamespace(std::shared_ptr<const Namespace> ns)
{
    Value value;
    value._data = std::move(ns);
    return value;
}

Value Value::fromFunction(std::shared_ptr<const NativeFunction> fn)
{
    Value value;
    value._data = std::move(fn);
    return value;
}

std::string Value::toText() const
{
    switch (kind()) {
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return asBool() ? "true" : "false";
    case Kind::Int:
        return std::to_string(asInt());
    case Kind::Float:
        return Conversion::floatToText(asFloat());
    case Kind::String:
        return asString();
    case Kind::Namespace:
        return asNamespace().name();
    case Kind::Function:
        return "[function " + asFunction().name() + "]";
    }
    return "null";
}

bool Value::equals(const Value& other) const
{
    // Numbers come before the kind test, which would reject 1 == 1.0 because Int and Float are
    // different kinds.
    if (isNumber() && other.isNumber()) {
        if (isInt() && other.isInt()) return asInt() == other.asInt();
        // Every 32-bit Int fits a double exactly, so the widening cannot make unequal numbers
        // equal.
        return toNumber() == other.toNumber();
    }
    if (kind() != other.kind()) return false;
    switch (kind()) {
    case Kind::Null:
        return true;
    case Kind::Bool:
        return asBool() == other.asBool();
    case Kind::String:
        return asString() == other.asString();
    case Kind::Namespace:
        // Compares addresses, so two separately built namespaces differ even under the same name.
        return &asNamespace() == &other.asNamespace();
    case Kind::Function:
        return &asFunction() == &other.asFunction();
    // Two Ints or two Floats have already returned above.
    default:
        return false;
    }
}

const char* Value::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Null:
        return "Null";
    case Kind::Bool:
        return "Bool";
    case Kind::Int:
        return "Int";
    case Kind::Float:
        return "Float";
    case Kind::String:
        return "String";
    case Kind::Namespace:
        return "Namespace";
    case Kind::Function:
        return "Function";
    }
    return "?";
}

} // namespace platform::script
