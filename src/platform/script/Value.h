#pragma once
// One value of the formula language: null, Bool, Int (32-bit, wrapping), Float (double), String, a namespace
// of named values (Math, Std) or a native function. Values are small and cheap to copy: texts, namespaces and
// functions are shared, immutable objects.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace platform::script {

class Namespace;
class NativeFunction;

class Value {
public:
    enum class Kind { Null, Bool, Int, Float, String, Namespace, Function };

    Value() = default;
    static Value fromBool(bool v);
    static Value fromInt(int32_t v);
    static Value fromFloat(double v);
    static Value fromString(std::string v);
    static Value fromNamespace(std::shared_ptr<const Namespace> ns);
    static Value fromFunction(std::shared_ptr<const NativeFunction> fn);

    Kind kind() const { return static_cast<Kind>(_data.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInt() const { return kind() == Kind::Int; }
    bool isFloat() const { return kind() == Kind::Float; }
    bool isNumber() const { return isInt() || isFloat(); }
    bool isString() const { return kind() == Kind::String; }
    bool isNamespace() const { return kind() == Kind::Namespace; }
    bool isFunction() const { return kind() == Kind::Function; }

    // Accessors for the kind the caller has checked; a wrong kind is a bug of the caller.
    bool asBool() const { return std::get<bool>(_data); }
    int32_t asInt() const { return std::get<int32_t>(_data); }
    double asFloat() const { return std::get<double>(_data); }
    const std::string& asString() const { return *std::get<std::shared_ptr<const std::string>>(_data); }
    const Namespace& asNamespace() const { return *std::get<std::shared_ptr<const Namespace>>(_data); }
    const NativeFunction& asFunction() const { return *std::get<std::shared_ptr<const NativeFunction>>(_data); }
    // Int or Float as a double.
    double toNumber() const { return isInt() ? static_cast<double>(asInt()) : asFloat(); }

    // The text form used by concatenation and Std.string: numbers by the program-wide number rules,
    // "true"/"false", "null", a namespace by its name, a function as "[function name]".
    std::string toText() const;

    // Same kind and same content; Int and Float compare by value (1 == 1.0); namespaces and functions by identity.
    bool equals(const Value& other) const;

    static const char* kindName(Kind kind);

private:
    std::variant<std::monostate, bool, int32_t, double, std::shared_ptr<const std::string>,
                 std::shared_ptr<const Namespace>, std::shared_ptr<const NativeFunction>>
        _data;
};

} // namespace platform::script
