#pragma once
// One saved key of a node type: its name in the behaviour JSON, how it is read through the node's getter and
// how a stored value is written through its setter. A node type lists its keys once (Node::serializable); the
// JSON writer and the constructor both go through this table, so no key is read or written by hand.

#include "platform/runtime/Json.h"

#include <functional>
#include <optional>
#include <string>

namespace logic {

class Node;

struct SavedKey {
    using Value = platform::runtime::Json::Value;

    std::string key;
    // The value to store.
    std::function<Value(const Node&)> read;
    // Writes a stored value; answers the reason when it cannot be converted (nothing is written then).
    std::function<std::optional<std::string>(Node&, const Value&)> write;

    // Int settings: null and absent read as 0; numbers truncate toward zero (NumberFormat::toInt); booleans are
    // 1 or 0; a text must hold a number.
    template <typename T, typename Get, typename Set> static SavedKey integer(std::string key, Get get, Set set);
    // Float settings, converted like integer() without the truncation.
    template <typename T, typename Get, typename Set> static SavedKey number(std::string key, Get get, Set set);
    // Bool settings: null and absent read as false; numbers are true when not 0; texts "true" and "false".
    template <typename T, typename Get, typename Set> static SavedKey boolean(std::string key, Get get, Set set);
    // Text settings (std::optional<std::string>): null and absent read as null text; numbers and booleans in
    // their text form.
    template <typename T, typename Get, typename Set> static SavedKey text(std::string key, Get get, Set set);

    // The conversions behind the four kinds; nothing when the value cannot be converted.
    static std::optional<double> toNumber(const Value& value);
    static std::optional<bool> toBool(const Value& value);
    static std::optional<std::optional<std::string>> toText(const Value& value);
    static int truncate(double value);
};

template <typename T, typename Get, typename Set> SavedKey SavedKey::integer(std::string key, Get get, Set set)
{
    return {std::move(key), [get](const Node& n) { return Value(get(static_cast<const T&>(n))); },
            [set](Node& n, const Value& v) -> std::optional<std::string> {
                auto d = toNumber(v);
                if (!d) return "not a number: " + platform::runtime::Json::stringify(v);
                set(static_cast<T&>(n), truncate(*d));
                return std::nullopt;
            }};
}

template <typename T, typename Get, typename Set> SavedKey SavedKey::number(std::string key, Get get, Set set)
{
    return {std::move(key), [get](const Node& n) { return Value(get(static_cast<const T&>(n))); },
            [set](Node& n, const Value& v) -> std::optional<std::string> {
                auto d = toNumber(v);
                if (!d) return "not a number: " + platform::runtime::Json::stringify(v);
                set(static_cast<T&>(n), *d);
                return std::nullopt;
            }};
}

template <typename T, typename Get, typename Set> SavedKey SavedKey::boolean(std::string key, Get get, Set set)
{
    return {std::move(key), [get](const Node& n) { return Value(static_cast<bool>(get(static_cast<const T&>(n)))); },
            [set](Node& n, const Value& v) -> std::optional<std::string> {
                auto b = toBool(v);
                if (!b) return "not a boolean: " + platform::runtime::Json::stringify(v);
                set(static_cast<T&>(n), *b);
                return std::nullopt;
            }};
}

template <typename T, typename Get, typename Set> SavedKey SavedKey::text(std::string key, Get get, Set set)
{
    return {std::move(key),
            [get](const Node& n) {
                std::optional<std::string> t = get(static_cast<const T&>(n));
                return t ? Value(*t) : Value(nullptr);
            },
            [set](Node& n, const Value& v) -> std::optional<std::string> {
                auto t = toText(v);
                if (!t) return "not a text: " + platform::runtime::Json::stringify(v);
                set(static_cast<T&>(n), *t);
                return std::nullopt;
            }};
}

} // namespace logic
