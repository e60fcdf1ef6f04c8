/*
 * A value carries a kind tag, set by its constructor or factory, that decides which member means
 * something; the readers below branch on it. Records and objects sit behind shared pointers, so a
 * copied value points at the same data and stays equal to its source.
 */
#include "components/ItemValue.h"

#include "platform/runtime/NumberFormat.h"

namespace components {

ItemValue ItemValue::record(Fields fields)
{
    ItemValue v;
    v._kind = Kind::Record;
    v._fields = std::make_shared<const Fields>(std::move(fields));
    return v;
}

ItemValue ItemValue::object(std::shared_ptr<const void> object, std::string text)
{
    ItemValue v;
    v._kind = Kind::Object;
    v._object = std::move(object);
    v._string = std::move(text);
    return v;
}

ItemValue ItemValue::field(const std::string& name) const
{
    // The kind check also protects the loop, since _fields is null for every kind but a record.
    if (_kind != Kind::Record) return {};
    for (const auto& [key, value] : *_fields) {
        // With duplicate names the first field wins.
        if (key == name) return value;
    }
    return {};
}

std::string ItemValue::text() const
{
    switch (_kind) {
    case Kind::Null:
        return "null";
    case Kind::Number:
        return platform::runtime::NumberFormat::format(_number);
    case Kind::String:
    case Kind::Object:
        return _string;
    case Kind::Record: {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, value] : *_fields) {
            if (!first) out += ", ";
            first = false;
            // Nested records recurse, giving for example {a: 1, b: {c: x}}.
            out += key + ": " + value.text();
        }
        return out + "}";
    }
    }
    return {};
}

std::string ItemValue::caption() const
{
    if (_kind == Kind::String) return _string;
    ItemValue label = field("label");
    // A label that is not a string is passed over: {label: 5} shows as the whole text form.
    if (label.isString()) return label.asString();
    return text();
}

bool ItemValue::equals(const ItemValue& other) const
{
    if (_kind != other._kind) return false;
    switch (_kind) {
    case Kind::Null:
        return true;
    case Kind::Number:
        // A NaN equals nothing, itself included, so List::findItem cannot find one.
        return _number == other._number;
    case Kind::String:
        return _string == other._string;
    case Kind::Record:
        return _fields == other._fields;
    case Kind::Object:
        return _object == other._object;
    }
    return false;
}

} // namespace components
