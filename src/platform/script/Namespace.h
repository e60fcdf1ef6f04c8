#pragma once
// A fixed, named table of values offered to formulas as one identifier (Math, Std). Built once and shared
// read-only by every interpreter; formulas can read its fields but never change them.

#include "platform/script/Value.h"

#include <map>
#include <string>

namespace platform::script {

class Namespace {
public:
    explicit Namespace(std::string name) : _name(std::move(name)) { }

    const std::string& name() const { return _name; }
    void set(const std::string& field, Value value) { _fields[field] = std::move(value); }
    // The field's value, or nullptr when the namespace has no such field.
    const Value* field(const std::string& field) const
    {
        auto it = _fields.find(field);
        return it == _fields.end() ? nullptr : &it->second;
    }

private:
    std::string _name;
    std::map<std::string, Value> _fields;
};

} // namespace platform::script
