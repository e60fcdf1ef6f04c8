#pragma once
// A map that iterates in insertion order (a key that is set again keeps its place; a removed and re-added key
// goes to the end). The program's registries, level tables and node states iterate maps and rely on a stable
// order, so they use this rather than an unordered map.

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace util {

template <typename K, typename V, typename Hash = std::hash<K>> class OrderedMap {
public:
    using value_type = std::pair<const K, V>;
    using iterator = typename std::list<value_type>::iterator;
    using const_iterator = typename std::list<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(const OrderedMap& other) { *this = other; }
    OrderedMap& operator=(const OrderedMap& other)
    {
        if (this == &other) return *this;
        clear();
        for (const auto& [k, v] : other) set(k, v);
        return *this;
    }
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    bool exists(const K& key) const { return _index.count(key) != 0; }
    // Room for `count` keys in all without the index growing on the way.
    void reserve(size_t count) { _index.reserve(count); }
    size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }

    // Inserts or replaces; a replaced value keeps the key's place.
    V& set(const K& key, V value)
    {
        auto found = _index.find(key);
        if (found != _index.end()) {
            found->second->second = std::move(value);
            return found->second->second;
        }
        _items.emplace_back(key, std::move(value));
        auto last = std::prev(_items.end());
        _index.emplace(key, last);
        return last->second;
    }

    // The value for the key, created default when absent.
    V& operator[](const K& key)
    {
        auto found = _index.find(key);
        if (found != _index.end()) return found->second->second;
        return set(key, V{});
    }

    V* get(const K& key)
    {
        auto found = _index.find(key);
        return found == _index.end() ? nullptr : &found->second->second;
    }
    const V* get(const K& key) const
    {
        auto found = _index.find(key);
        return found == _index.end() ? nullptr : &found->second->second;
    }

    bool remove(const K& key)
    {
        auto found = _index.find(key);
        if (found == _index.end()) return false;
        _items.erase(found->second);
        _index.erase(found);
        return true;
    }

    void clear()
    {
        _items.clear();
        _index.clear();
    }

    iterator begin() { return _items.begin(); }
    iterator end() { return _items.end(); }
    const_iterator begin() const { return _items.begin(); }
    const_iterator end() const { return _items.end(); }

private:
    std::list<value_type> _items;
    std::unordered_map<K, iterator, Hash> _index;
};

} // namespace util
