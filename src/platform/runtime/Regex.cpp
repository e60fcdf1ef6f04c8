/*
 * Wraps a PCRE2 pattern that is compiled once in the constructor and reused by each match() call,
 * together with one block of match data. Results are copied into a Match, so they outlive the next
 * call.
 */
#include "platform/runtime/Regex.h"

// Must stand before pcre2.h, which uses it to map names such as pcre2_match to the 8-bit
// functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/runtime/Log.h"

#include <pcre2.h>

#include <utility>

namespace platform::runtime {

// Owns both PCRE2 objects; the match data is sized from the pattern and has room for all its
// groups.
struct Regex::Code {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    ~Code()
    {
        if (data) pcre2_match_data_free(data);
        if (code) pcre2_code_free(code);
    }
};

Regex::Regex(std::string_view pattern)
{
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &errorCode,
                                     &errorOffset, nullptr);
    // A bad pattern is logged, not thrown, and match() finds nothing while _code is null.
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(errorCode, message, sizeof message);
        QLOG("ERROR: invalid regular expression \"", pattern, "\" at ", errorOffset, ": ",
             reinterpret_cast<const char*>(message));
        return;
    }
    _code = new Code();
    _code->code = code;
    _code->data = pcre2_match_data_create_from_pattern(code, nullptr);
}

Regex::~Regex()
{
    delete _code;
}

Regex::Regex(Regex&& other) noexcept : _code(std::exchange(other._code, nullptr)) { }

Regex& Regex::operator=(Regex&& other) noexcept
{
    // Without this check a self-move would delete the code and then keep the dangling pointer.
    if (this != &other) {
        delete _code;
        _code = std::exchange(other._code, nullptr);
    }
    return *this;
}

std::optional<Regex::Match> Regex::match(std::string_view subject, size_t startOffset) const
{
    // Although const, a call overwrites the shared match data, so one Regex must not match on two
    // threads at once.
    if (!_code || startOffset > subject.size()) return std::nullopt;
    // Passing the offset, not a shortened subject, lets lookbehind and '^' see the text before it.
    int count = pcre2_match(_code->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), startOffset, 0,
                            _code->data, nullptr);
    if (count < 0) {
        if (count != PCRE2_ERROR_NOMATCH) QLOG("ERROR: regular expression match failed (", count, ")");
        return std::nullopt;
    }
    uint32_t groups = 0;
    pcre2_pattern_info(_code->code, PCRE2_INFO_CAPTURECOUNT, &groups);
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(_code->data);
    Match m;
    for (uint32_t i = 0; i <= groups; ++i) {
        PCRE2_SIZE s = ovector[2 * i];
        PCRE2_SIZE e = ovector[2 * i + 1];
        // `count` is one more than the highest group that matched. For (a)|(b), "a" gives 2, so
        // group 2 lies past it; "b" gives 3, with group 1 marked PCRE2_UNSET.
        bool set = static_cast<int>(i) < count && s != PCRE2_UNSET;
        // npos tells a group that took no part from one that matched empty text.
        m.starts.push_back(set ? s : std::string::npos);
        m.ends.push_back(set ? e : std::string::npos);
        m.groups.push_back(set ? std::string(subject.substr(s, e - s)) : std::string());
    }
    return m;
}

} // namespace platform::runtime
