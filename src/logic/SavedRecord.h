#pragma once
// One object of the behaviour JSON as a node or a link writes it: the keys in the order they were first set; a key
// set again keeps its place and takes the new value, as in a JSON record. It is printed straight onto the end of
// a text (the save prints a whole graph this way, without building it as a tree first) or turned into a JSON value
// (data()); both give the same bytes as Json::stringify of that value. Keys and the texts given by reference are
// borrowed, not copied: they must outlive the record's use.

#include "platform/runtime/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace logic {

class SavedRecord {
public:
    using Value = platform::runtime::Json::Value;

    void integer(std::string_view key, int64_t value);
    void number(std::string_view key, double value);
    // Borrowed text; an empty optional is null.
    void text(std::string_view key, const std::string& value);
    void text(std::string_view key, const std::optional<std::string>& value);
    void value(std::string_view key, Value value);
    // Sets every key of `record` (when it is a JSON record) in its order, as copies of its values.
    void values(const Value& record);

    // Empties the record, keeping its room for the next one.
    void clear() { _fields.clear(); }
    size_t size() const { return _fields.size(); }

    // Appends the record as compact JSON.
    void print(std::string& out) const;
    Value toValue() const;

    // Appends `text` as a JSON text, exactly as Json::stringify prints it.
    static void printText(std::string& out, std::string_view text);
    // Appends `value` exactly as Json::stringify prints it.
    static void printValue(std::string& out, const Value& value);

private:
    enum class Kind : uint8_t { INTEGER, NUMBER, TEXT, NUL, JSON };
    struct Field {
        std::string_view key;
        Kind kind = Kind::NUL;
        int64_t integer = 0;
        double number = 0;
        const std::string* text = nullptr;
        Value json;
    };
    Field& slot(std::string_view key);
    static void printNumber(std::string& out, double value);

    std::vector<Field> _fields;
};

} // namespace logic
