/*
 * Computes the class ids of a family once and answers lookups between names and ids by linear
 * scan. Two parallel vectors hold the table: position i in one belongs to position i in the other.
 */
#include "platform/serial/ClassFamily.h"

#include "platform/runtime/Error.h"

namespace platform::serial {

ClassFamily::ClassFamily(std::vector<std::string> fullNames) : _names(std::move(fullNames))
{
    for (size_t i = 0; i < _names.size(); ++i) {
        uint16_t id = classId(_names[i]);
        // Compares against the earlier ids only; a name listed twice also ends here, colliding
        // with itself.
        for (size_t j = 0; j < i; ++j) {
            if (_ids[j] == id) throw runtime::Error("Conflicting CLID between " + _names[j] + " and " + _names[i]);
        }
        _ids.push_back(id);
    }
}

uint16_t ClassFamily::classId(std::string_view fullName)
{
    // Unsigned arithmetic gives the wrapping of a signed 32-bit integer without overflow.
    uint32_t h = 1;
    for (char c : fullName) h = h * 223u + static_cast<uint8_t>(c);
    // The result lies in 1..65423, so it fits 16 bits and is never 0. "A" (65) gives h = 223 + 65
    // = 288 and id 289.
    return static_cast<uint16_t>(1 + (h & 0x3FFFFFFF) % 65423);
}

std::optional<uint16_t> ClassFamily::classIdOf(std::string_view fullName) const
{
    int index = indexOf(fullName);
    if (index < 0) return std::nullopt;
    return _ids[static_cast<size_t>(index)];
}

std::optional<std::string> ClassFamily::nameOf(uint16_t clid) const
{
    for (size_t i = 0; i < _ids.size(); ++i) {
        if (_ids[i] == clid) return _names[i];
    }
    return std::nullopt;
}

int ClassFamily::indexOf(std::string_view fullName) const
{
    for (size_t i = 0; i < _names.size(); ++i) {
        if (_names[i] == fullName) return static_cast<int>(i);
    }
    return -1;
}

} // namespace platform::serial
