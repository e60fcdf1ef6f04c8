#pragma once
// The set of characters a user may type into a field: literal characters and ranges ("A-Z0-9"), a "^" that
// switches to excluding the characters after it (and back on a second "^"), and "\" escaping "-", "^" or "\".
// An empty pattern allows nothing; no pattern at all (the field's default) allows everything.

#include <string>
#include <vector>

namespace platform::text {

class CharacterRestriction {
public:
    explicit CharacterRestriction(const std::string& pattern);

    bool allows(char32_t c) const;
    const std::string& pattern() const { return _pattern; }

private:
    struct Range {
        char32_t first;
        char32_t last;
        bool exclude;
    };
    std::string _pattern;
    std::vector<Range> _ranges;
    bool _startsWithExclusion = false;
};

} // namespace platform::text
