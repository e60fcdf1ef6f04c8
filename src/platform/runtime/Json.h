#pragma once
// JSON values as the program uses them: ordered records (keys keep document or insertion order), numbers that
// stay Int or Float as written, parse errors raised as platform::runtime::Error, a compact writer that prints
// whole doubles without a fraction and others with 15 significant digits, and lenient typed readers with
// defaults so that a value from outside never crashes a reader.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace platform::runtime {

class Json {
public:
    using Value = nlohmann::ordered_json;

    // Any top-level value. Raises Error on malformed text and on nesting deeper than MAX_DEPTH.
    static Value parse(std::string_view text);
    // parse() without raising: nothing on failure.
    static std::optional<Value> tryParse(std::string_view text);
    static constexpr int MAX_DEPTH = 512;

    // Compact text: no white space, keys in order, 1.0 -> 1, other doubles by the 15-digit rule, NaN and
    // infinities -> null, invalid UTF-8 in texts replaced by U+FFFD.
    static std::string stringify(const Value& value);

    // Lenient conversions of one value.
    // Int: numbers truncated toward zero (saturated), text -> the integer it begins with (else 0),
    // true -> 1, false -> 0, anything else 0.
    static int toInt(const Value& value);
    // Text: a text as it is, numbers and booleans in their text form, null -> "null", records and arrays
    // as compact JSON.
    static std::string toText(const Value& value);
    // Bool: the Int form is not 0.
    static bool toBool(const Value& value) { return toInt(value) != 0; }
    // Double: numbers as they are, booleans 1 / 0, a text that holds a decimal its value; else `fallback`.
    static double toDouble(const Value& value, double fallback = 0);

    // A field of a record, or null when `record` is not a record or lacks the key.
    static const Value* find(const Value& record, std::string_view key);
    // Field readers: a missing field or null gives the fallback, a record or array where a plain value is
    // expected gives the fallback and is logged; the rest converts as above.
    static int readInt(const Value& record, std::string_view key, int fallback = 0);
    static double readDouble(const Value& record, std::string_view key, double fallback = 0);
    static std::string readString(const Value& record, std::string_view key, const std::string& fallback = "");
    static bool readBool(const Value& record, std::string_view key, bool fallback = false);
};

} // namespace platform::runtime
