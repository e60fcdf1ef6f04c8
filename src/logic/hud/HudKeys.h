#pragma once
// Saved-key kinds of the HUD nodes that are stricter than the core's: a colour must be a number (a text is
// refused, not parsed), a text setting must be a text (a number is refused, not turned into its text form). A
// refused value is logged by Node::serializable and the setting keeps its default; null and absent read as the
// empty value (0, no text) as everywhere.

#include "logic/SavedKey.h"
#include "platform/runtime/Json.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace logic::hud {

struct HudKeys {
    using Value = platform::runtime::Json::Value;

    // A 32-bit colour integer (0xAARRGGBB or plain 0xRRGGBB), stored as an unsigned number.
    template <typename T, typename Get, typename Set> static SavedKey color(std::string key, Get get, Set set)
    {
        return {std::move(key), [get](const Node& n) { return Value(get(static_cast<const T&>(n))); },
                [set](Node& n, const Value& v) -> std::optional<std::string> {
                    if (v.is_null()) {
                        set(static_cast<T&>(n), 0u);
                        return std::nullopt;
                    }
                    if (!v.is_number() || !std::isfinite(v.get<double>()))
                        return "not a colour number: " + platform::runtime::Json::stringify(v);
                    // Whole numbers only; a negative one keeps its 32-bit pattern (-1 is 0xFFFFFFFF).
                    const double d = std::trunc(v.get<double>());
                    const auto bits = d < 0 ? static_cast<uint32_t>(static_cast<int64_t>(std::fmax(d, -2147483648.0)))
                                            : static_cast<uint32_t>(std::fmin(d, 4294967295.0));
                    set(static_cast<T&>(n), bits);
                    return std::nullopt;
                }};
    }

    template <typename T, typename Get, typename Set> static SavedKey text(std::string key, Get get, Set set)
    {
        return {std::move(key),
                [get](const Node& n) {
                    std::optional<std::string> t = get(static_cast<const T&>(n));
                    return t ? Value(*t) : Value(nullptr);
                },
                [set](Node& n, const Value& v) -> std::optional<std::string> {
                    if (v.is_null()) {
                        set(static_cast<T&>(n), std::optional<std::string>());
                        return std::nullopt;
                    }
                    if (!v.is_string()) return "not a text: " + platform::runtime::Json::stringify(v);
                    set(static_cast<T&>(n), std::optional<std::string>(v.get<std::string>()));
                    return std::nullopt;
                }};
    }
};

} // namespace logic::hud
