#pragma once
// An untyped item of a list or combo box: nothing (null), a number, a string, a record of named fields, or any
// other object with a text form. Rows show a string as it is, a record by its string field "label", anything
// else by its text form. Equality compares numbers and strings by value, records and objects by identity.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace components {

class ItemValue {
public:
    using Fields = std::vector<std::pair<std::string, ItemValue>>;

    ItemValue() = default;
    ItemValue(std::nullptr_t) { }
    ItemValue(const char* s) : _kind(Kind::String), _string(s ? s : "") { }
    ItemValue(std::string s) : _kind(Kind::String), _string(std::move(s)) { }
    ItemValue(double n) : _kind(Kind::Number), _number(n) { }
    ItemValue(int n) : _kind(Kind::Number), _number(n) { }

    // A record with its fields in the given order (shared: copies are the same record).
    static ItemValue record(Fields fields);
    // Any other object, shown by `text`.
    static ItemValue object(std::shared_ptr<const void> object, std::string text);

    bool isNull() const { return _kind == Kind::Null; }
    bool isString() const { return _kind == Kind::String; }
    bool isNumber() const { return _kind == Kind::Number; }
    bool isRecord() const { return _kind == Kind::Record; }
    const std::string& asString() const { return _string; }
    double asNumber() const { return _number; }
    // A field of a record; null when there is none or this is not a record.
    ItemValue field(const std::string& name) const;

    // The text form: a number in the 15-digit shortest form, a record as {name: value, ...}, null as "null".
    std::string text() const;
    // The caption a row shows for this value.
    std::string caption() const;

    bool equals(const ItemValue& other) const;
    bool operator==(const ItemValue& other) const { return equals(other); }

private:
    enum class Kind { Null, Number, String, Record, Object };
    Kind _kind = Kind::Null;
    double _number = 0;
    std::string _string;
    std::shared_ptr<const Fields> _fields;
    std::shared_ptr<const void> _object;
};

using ItemList = std::vector<ItemValue>;
using ItemListPtr = std::shared_ptr<ItemList>;

} // namespace components
