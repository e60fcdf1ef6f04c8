#pragma once
// The order of std::string (bytes compared as unsigned, a prefix first) for the controller's tables keyed by
// peer id, compared in place: every received message looks its sender up in several of them, and for ids this
// short a call into the library's byte comparison costs more than the comparison itself.

#include <cstddef>
#include <string>

namespace server {

struct PeerIdOrder {
    bool operator()(const std::string& a, const std::string& b) const noexcept
    {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t k = 0; k < n; ++k) {
            const auto x = static_cast<unsigned char>(a[k]);
            const auto y = static_cast<unsigned char>(b[k]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};

} // namespace server
