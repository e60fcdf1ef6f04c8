#pragma once
// A fixed-capacity ring buffer keeping the most recent `cap` elements in push order; a push into a full ring
// drops the oldest. Elements leave from the old end (shift) or the new end (pop), or from the middle (remove).
// Slots are allocated once; nothing but remove takes more than constant time.

#include <string>
#include <vector>

namespace util {

template <typename T> class Ring {
public:
    // A capacity of 0 or less makes a ring that holds nothing: pushes are dropped.
    explicit Ring(int cap) : a(static_cast<size_t>(cap > 0 ? cap : 0)) { reset(); }

    int get_cap() const { return static_cast<int>(a.size()); }
    int get_len() const { return i + left - start; }

    void push(T item)
    {
        int cap = get_cap();
        if (cap == 0) return;
        if (i == cap) {
            if (left > 0 && start == i) start = 0;
            i = 0;
            left = cap;
        }
        if (get_len() == cap) ++start;
        a[static_cast<size_t>(i)] = std::move(item);
        ++i;
    }

    // The slot the next push writes, whose element that push drops, for a caller that reuses what it holds. Only
    // for a ring of capacity above 0.
    T& nextSlot() { return a[static_cast<size_t>(i == get_cap() ? 0 : i)]; }

    // The oldest element, or the empty value when there is none.
    T shift()
    {
        if (get_len() <= 0) return T{};
        if (start == get_cap()) {
            start = 0;
            left = 0;
        }
        return a[static_cast<size_t>(start++)];
    }

    // The newest element, or the empty value when there is none.
    T pop()
    {
        if (get_len() <= 0) return T{};
        if (i == 0) {
            i = get_cap();
            left = 0;
        }
        --i;
        return a[static_cast<size_t>(i)];
    }

    // Removes the first element, counted from the oldest, equal to `item`.
    void remove(const T& item)
    {
        int n = get_cap();
        int l = get_len();
        if (n == 0) return;
        for (int k = 0; k < l; ++k) {
            int idx = (k + start) % n;
            if (!(a[static_cast<size_t>(idx)] == item)) continue;
            if (idx == start) {
                ++start;
            } else {
                if (i == 0) {
                    i = n;
                    left = 0;
                }
                --l;
                for (; k < l; ++k) {
                    a[static_cast<size_t>((k + start) % n)] = a[static_cast<size_t>((k + start + 1) % n)];
                }
                --i;
            }
            return;
        }
    }

    void reset()
    {
        i = 0;
        start = 0;
        left = 0;
    }

    std::string toString() const
    {
        return "[i: " + std::to_string(i) + ", start: " + std::to_string(start) +
               ", len: " + std::to_string(get_len()) + ", left: " + std::to_string(left) + "]";
    }

    int i = 0;
    int start = 0;
    int left = 0;

private:
    std::vector<T> a;
};

} // namespace util
