#pragma once
// The graph reader's ports by stored id: open addressing in one compact array of the id's hash and the port, so
// a lookup reads one slot and the port it names rather than chasing a list of nodes spread over the heap. A read
// fills it with every port of the graph, then looks up both ends of every link; the ports keep their ids while
// it lives.

#include "logic/Port.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace logic {

class PortTable {
public:
    // Room for `count` ids without growing.
    void reserve(size_t count)
    {
        size_t size = 16;
        while (size < 2 * count) size *= 2;
        if (size > _slots.size()) rehash(size);
    }

    // The port under its id becomes `port` (a later port of the same id replaces the earlier one). Never null.
    void set(Port* port)
    {
        if (2 * (_count + 1) > _slots.size()) rehash(_slots.empty() ? 16 : 2 * _slots.size());
        const size_t hash = std::hash<std::string_view>{}(port->get_id());
        Slot& slot = _slots[slotOf(_slots, hash, port->get_id())];
        if (!slot.port) ++_count;
        slot = {hash, port};
    }

    // The port under `id`; null when none.
    Port* get(std::string_view id) const
    {
        if (_slots.empty()) return nullptr;
        return _slots[slotOf(_slots, std::hash<std::string_view>{}(id), id)].port;
    }

private:
    struct Slot {
        size_t hash = 0;
        Port* port = nullptr;
    };

    // The slot holding `id`, or the free slot where it belongs.
    static size_t slotOf(const std::vector<Slot>& slots, size_t hash, std::string_view id)
    {
        const size_t mask = slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots[at];
            if (!slot.port || (slot.hash == hash && slot.port->get_id() == id)) return at;
        }
    }

    void rehash(size_t size)
    {
        std::vector<Slot> bigger(size);
        for (const Slot& slot : _slots) {
            if (!slot.port) continue;
            const size_t mask = size - 1;
            size_t at = slot.hash & mask;
            while (bigger[at].port) at = (at + 1) & mask;
            bigger[at] = slot;
        }
        _slots.swap(bigger);
    }

    std::vector<Slot> _slots;
    size_t _count = 0;
};

} // namespace logic
