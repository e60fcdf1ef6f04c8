/*
 * Converts loosely typed stored JSON values to the type a setting needs, answering an empty
 * optional when a value does not fit, so that the caller can report it without writing.
 */
#include "logic/SavedKey.h"

#include "platform/runtime/NumberFormat.h"

#include <cmath>
#include <cstdlib>

namespace logic {

std::optional<double> SavedKey::toNumber(const Value& value)
{
    if (value.is_null()) return 0.0;
    if (value.is_number()) return value.get<double>();
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        // strtod reads nothing from an empty text and stops at its end, so the check below would
        // accept it as 0.
        if (s.empty()) return std::nullopt;
        char* end = nullptr;
        double d = std::strtod(s.c_str(), &end);
        // The whole text must be consumed: `12px` stops at `p` and is refused.
        if (end != s.c_str() + s.size()) return std::nullopt;
        return d;
    }
    return std::nullopt;
}

std::optional<bool> SavedKey::toBool(const Value& value)
{
    if (value.is_null()) return false;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        if (s == "true") return true;
        if (s == "false") return false;
    }
    return std::nullopt;
}

// The outer optional tells whether the conversion worked, the inner one whether the text is null.
std::optional<std::optional<std::string>> SavedKey::toText(const Value& value)
{
    if (value.is_null()) return std::optional<std::string>();
    if (value.is_string()) return std::optional<std::string>(value.get<std::string>());
    if (value.is_number() || value.is_boolean())
        return std::optional<std::string>(platform::runtime::Json::toText(value));
    return std::nullopt;
}

int SavedKey::truncate(double value)
{
    return platform::runtime::NumberFormat::toInt(value);
}

} // namespace logic
