#pragma once
// The links of one port, in order: a list of shared links that counts every change made to it, and to any link's
// target (`changed`), in one count for the whole program. A port keeps a copy of where its links lead for
// delivery and knows by that count when the copy is stale. Entries are handed out for reading only; the list
// changes through push_back, erase, clear and stableSort.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace logic {

class Link;
using LinkPtr = std::shared_ptr<Link>;

class LinkList {
public:
    using value_type = LinkPtr;
    using const_iterator = std::vector<LinkPtr>::const_iterator;
    using iterator = const_iterator;

    const_iterator begin() const { return _links.begin(); }
    const_iterator end() const { return _links.end(); }
    size_t size() const { return _links.size(); }
    bool empty() const { return _links.empty(); }
    const LinkPtr& operator[](size_t i) const { return _links[i]; }
    const LinkPtr& front() const { return _links.front(); }
    const LinkPtr& back() const { return _links.back(); }

    void push_back(LinkPtr link)
    {
        _links.push_back(std::move(link));
        changed();
    }
    const_iterator erase(const_iterator at)
    {
        changed();
        return _links.erase(at);
    }
    void clear()
    {
        _links.clear();
        changed();
    }
    template <typename Less> void stableSort(Less less)
    {
        std::stable_sort(_links.begin(), _links.end(), less);
        changed();
    }

    // Counts a change of the links of a port or of a link's target, anywhere.
    static void changed() { ++_changes; }
    // The count of changes so far; it starts at 1, so 0 is never current.
    static uint64_t changes() { return _changes; }

private:
    std::vector<LinkPtr> _links;
    static inline uint64_t _changes = 1;
};

} // namespace logic
