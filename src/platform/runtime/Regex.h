#pragma once
// A compiled regular expression (PCRE2, 8-bit, ASCII classes: \d is 0-9 only). An invalid pattern is logged
// once and matches nothing. Loop thread only (the match data is reused).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::runtime {

class Regex {
public:
    struct Match {
        // Byte offsets of the whole match (group 0) and each captured group; npos for a group that took no
        // part in the match.
        std::vector<size_t> starts;
        std::vector<size_t> ends;
        std::vector<std::string> groups; // texts of group 0..n ("" when unset)

        size_t start() const { return starts[0]; }
        size_t end() const { return ends[0]; }
    };

    explicit Regex(std::string_view pattern);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    bool isValid() const { return _code != nullptr; }
    // The leftmost match at or after byte `startOffset`.
    std::optional<Match> match(std::string_view subject, size_t startOffset = 0) const;

private:
    struct Code;
    Code* _code = nullptr;
};

} // namespace platform::runtime
