#pragma once
// An enumeration's constructors by name, both ways. Looking up a name that is not one of them raises
// platform::runtime::Error, as building an enum value from an unknown name must.

#include "platform/runtime/Error.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::runtime {

template <typename E> class EnumNames {
public:
    EnumNames(std::string enumName, std::initializer_list<std::pair<const char*, E>> values)
        : _enumName(std::move(enumName))
    {
        for (const auto& [name, value] : values) _values.emplace_back(name, value);
    }

    // Raises Error for a name that is not a constructor of the enum.
    E fromName(std::string_view name) const
    {
        if (auto v = find(name)) return *v;
        throw Error("No such constructor " + std::string(name) + " in " + _enumName);
    }
    std::optional<E> find(std::string_view name) const
    {
        for (const auto& [n, v] : _values)
            if (n == name) return v;
        return std::nullopt;
    }
    // The constructor's name; empty for a value outside the table.
    std::string nameOf(E value) const
    {
        for (const auto& [n, v] : _values)
            if (v == value) return n;
        return {};
    }

private:
    std::string _enumName;
    std::vector<std::pair<std::string, E>> _values;
};

} // namespace platform::runtime
