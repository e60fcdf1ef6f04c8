/*
 * Keeps sets of used names and derives a free one when a name is taken. Registering, unregistering
 * and asking go straight to the two name maps, which are public and shared by the program through
 * one instance made on first use. Finding a new name touches neither map: it tests the set passed
 * in and rewrites the name until that set lacks it.
 */
#include "util/TagRegistry.h"

// Has to precede pcre2.h, which picks its 8-bit functions and types by this width.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/runtime/Log.h"

#include <pcre2.h>

namespace util {

std::unique_ptr<TagRegistry> TagRegistry::_instance;

namespace {

// The leftmost "-(\d+)" in the name: the digit run's position and length, or false when there is none.
bool findNumberRun(const std::string& name, size_t& start, size_t& length)
{
    // Compiled on the first call and kept for the rest of the run; if compiling fails, findNewName
    // falls back to appending "-2".
    static pcre2_code* pattern = [] {
        int error = 0;
        PCRE2_SIZE offset = 0;
        return pcre2_compile(reinterpret_cast<PCRE2_SPTR>("-(\\d+)"), PCRE2_ZERO_TERMINATED, 0, &error, &offset,
                             nullptr);
    }();
    if (!pattern) return false;
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(pattern, nullptr);
    int rc = pcre2_match(pattern, reinterpret_cast<PCRE2_SPTR>(name.data()), name.size(), 0, 0, match, nullptr);
    // A match returns one more than the highest group set, so 2 means the digits were captured; no
    // match and errors are negative.
    bool found = rc >= 2;
    if (found) {
        PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
        // Offsets come in pairs: 0 and 1 span the whole match, 2 and 3 the digits without the
        // hyphen.
        start = ovector[2];
        length = ovector[3] - ovector[2];
    }
    pcre2_match_data_free(match);
    return found;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text would match without moving on, and the loop would never end.
    if (from.empty()) return;
    std::string out;
    size_t pos = 0;
    for (size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out.append(to);
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

} // namespace

TagRegistry* TagRegistry::get_instance()
{
    if (!_instance) _instance = std::make_unique<TagRegistry>();
    return _instance.get();
}

void TagRegistry::registerClass(const std::string& name)
{
    eClasses.set(name, true);
}

void TagRegistry::unregisterClass(const std::string& name)
{
    eClasses.remove(name);
}

bool TagRegistry::isClassRegistered(const std::string& name) const
{
    return eClasses.exists(name);
}

void TagRegistry::registerAnimation(int classId, const std::string& name)
{
    animations[classId].set(name, true);
}

void TagRegistry::unregisterAnimation(int classId, const std::string& name)
{
    if (auto* names = animations.get(classId)) names->remove(name);
}

bool TagRegistry::isAnimationRegistered(int classId, const std::string& name) const
{
    const auto* names = animations.get(classId);
    return names && names->exists(name);
}

std::string TagRegistry::findNewName(std::string name, const NameSet& taken) const
{
    while (taken.exists(name)) {
        QLOG("Duplicate name '", name, "' found, fixing..");
        size_t start = 0, length = 0;
        if (findNumberRun(name, start, length)) {
            // Read with a wide type: a run beyond 32 bits would otherwise saturate to a number whose text is not
            // in the name, and the replacement would never change it. Leading zeros are dropped, as reading
            // the number drops them.
            std::string digits = name.substr(start, length);
            size_t first = digits.find_first_not_of('0');
            std::string number = first == std::string::npos ? "0" : digits.substr(first);
            std::string next;
            // Eighteen digits plus one still fit a long long.
            if (number.size() <= 18) {
                next = std::to_string(std::stoll(number) + 1);
            } else {
                // Decimal increment of an arbitrarily long digit run.
                next = number;
                // Trailing nines turn to 0 and the digit before them goes up; with nothing but
                // nines a 1 is put in front.
                int k = static_cast<int>(next.size()) - 1;
                while (k >= 0 && next[static_cast<size_t>(k)] == '9') next[static_cast<size_t>(k--)] = '0';
                if (k < 0)
                    next.insert(next.begin(), '1');
                else
                    ++next[static_cast<size_t>(k)];
            }
            QLOG(number);
            QLOG(name);
            QLOG("old:", number, " new:", next);
            // With "lvl1-1" taken, "1" becomes "2" at both places and "lvl2-2" is tried next;
            // "hero-009" becomes "hero-0010".
            replaceAll(name, number, next);
            QLOG(name);
        } else {
            name += "-2";
            QLOG("no match found, new name:", name);
        }
        QLOG("Trying:", name);
    }
    return name;
}

void TagRegistry::dumpTags(const NameSet& taken) const
{
    QLOG("-- DUMP TAGS --");
    for (const auto& [key, value] : taken) QLOG("tag:", key);
}

} // namespace util
