#pragma once
// The classes of one serialisable family and their 16-bit class ids, which a record carries after its object
// id so that the reader knows what follows. The id of a class comes from its full name (see classId), so both
// ends agree without a table on the wire; a family whose names collide is refused at construction.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::serial {

class ClassFamily {
public:
    // Computes every member's class id; raises platform::runtime::Error "Conflicting CLID between A and B"
    // when two full names give the same id.
    explicit ClassFamily(std::vector<std::string> fullNames);

    // h = 1; h = int32(h * 223 + code(c)) for every character; id = 1 + ((h & 0x3FFFFFFF) mod 65423).
    static uint16_t classId(std::string_view fullName);

    // The class id of a member, by full name; nullopt for a name outside the family.
    std::optional<uint16_t> classIdOf(std::string_view fullName) const;
    // The full name of the member with this class id, or nullopt when no member has it.
    std::optional<std::string> nameOf(uint16_t clid) const;
    // The member's place in the family's table (registration order), or -1.
    int indexOf(std::string_view fullName) const;

    const std::vector<std::string>& names() const { return _names; }

private:
    std::vector<std::string> _names;
    std::vector<uint16_t> _ids;
};

} // namespace platform::serial
