/*
 * Collects the fields of one JSON object and writes them out either as text or as a JSON value.
 * The setters go through slot(), which keeps one entry per key, and record a kind that tells
 * print() and toValue() which member of the entry to read. Scalars are formatted directly, while
 * nested values fall back to the JSON writer.
 */
#include "logic/SavedRecord.h"

#include "platform/runtime/NumberFormat.h"

#include <charconv>
#include <cmath>

namespace logic {

using platform::runtime::Json;

// Finds the key by a linear search or appends it. The returned reference holds only until the next
// new key, which may move the vector's storage.
SavedRecord::Field& SavedRecord::slot(std::string_view key)
{
    for (auto& f : _fields)
        if (f.key == key) {
            // Frees a nested value left by an earlier set; the other members may stay stale, since
            // `kind` selects the one that is read.
            f.json = nullptr;
            return f;
        }
    Field& f = _fields.emplace_back();
    f.key = key;
    return f;
}

void SavedRecord::integer(std::string_view key, int64_t value)
{
    Field& f = slot(key);
    f.kind = Kind::INTEGER;
    f.integer = value;
}

void SavedRecord::number(std::string_view key, double value)
{
    Field& f = slot(key);
    f.kind = Kind::NUMBER;
    f.number = value;
}

void SavedRecord::text(std::string_view key, const std::string& value)
{
    Field& f = slot(key);
    f.kind = Kind::TEXT;
    // Only the address is kept, so the string must stay in place and unchanged until the record
    // has been printed or converted.
    f.text = &value;
}

void SavedRecord::text(std::string_view key, const std::optional<std::string>& value)
{
    if (!value) {
        slot(key).kind = Kind::NUL;
        return;
    }
    text(key, *value);
}

void SavedRecord::value(std::string_view key, Value value)
{
    Field& f = slot(key);
    f.kind = Kind::JSON;
    f.json = std::move(value);
}

void SavedRecord::values(const Value& record)
{
    if (!record.is_object()) return;
    // The values are copied but the keys are views into `record`, which must therefore outlive the
    // use of these fields.
    for (auto it = record.begin(); it != record.end(); ++it) value(it.key(), it.value());
}

void SavedRecord::printText(std::string& out, std::string_view text)
{
    // Plain printable ASCII is written as it is; anything that needs escaping or a check of its UTF-8 goes
    // through the JSON writer itself.
    for (unsigned char c : text) {
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            out += Json::stringify(Value(std::string(text)));
            return;
        }
    }
    out.reserve(out.size() + text.size() + 2);
    out.push_back('"');
    out.append(text);
    out.push_back('"');
}

void SavedRecord::printNumber(std::string& out, double value)
{
    // A whole number below 1e15 has at most 15 digits, which the 15-digit rule prints as the integer itself.
    if (std::abs(value) < 1e15 && value == std::trunc(value)) {
        char buffer[24];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value)).ptr;
        out.append(buffer, end);
        return;
    }
    out += std::isfinite(value) ? platform::runtime::NumberFormat::format(value) : "null";
}

void SavedRecord::printValue(std::string& out, const Value& value)
{
    switch (value.type()) {
    case Value::value_t::null:
        out += "null";
        return;
    case Value::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Value::value_t::number_integer: {
        char buffer[24];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value.get<int64_t>()).ptr;
        out.append(buffer, end);
        return;
    }
    case Value::value_t::number_float:
        printNumber(out, value.get<double>());
        return;
    case Value::value_t::string:
        printText(out, value.get_ref<const std::string&>());
        return;
    // Arrays, objects and any other type without a case above are left to the JSON writer.
    default:
        out += Json::stringify(value);
        return;
    }
}

// Appends to `out` without clearing it, so records can be printed one after another into the same
// text; an empty record gives `{}`.
void SavedRecord::print(std::string& out) const
{
    out.push_back('{');
    bool first = true;
    for (const auto& f : _fields) {
        if (!first) out.push_back(',');
        first = false;
        printText(out, f.key);
        out.push_back(':');
        switch (f.kind) {
        case Kind::INTEGER: {
            char buffer[24];
            auto end = std::to_chars(buffer, buffer + sizeof buffer, f.integer).ptr;
            out.append(buffer, end);
            break;
        }
        case Kind::NUMBER:
            printNumber(out, f.number);
            break;
        case Kind::TEXT:
            printText(out, *f.text);
            break;
        case Kind::NUL:
            out += "null";
            break;
        case Kind::JSON:
            printValue(out, f.json);
            break;
        }
    }
    out.push_back('}');
}

SavedRecord::Value SavedRecord::toValue() const
{
    Value obj = Value::object();
    for (const auto& f : _fields) {
        // The key and any borrowed text are copied here, so the result does not depend on the
        // strings the record borrowed.
        Value& v = obj[std::string(f.key)];
        switch (f.kind) {
        case Kind::INTEGER:
            v = f.integer;
            break;
        case Kind::NUMBER:
            v = f.number;
            break;
        case Kind::TEXT:
            v = *f.text;
            break;
        case Kind::NUL:
            v = nullptr;
            break;
        case Kind::JSON:
            v = f.json;
            break;
        }
    }
    return obj;
}

} // namespace logic
