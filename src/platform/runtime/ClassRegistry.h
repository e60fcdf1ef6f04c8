#pragma once
// Creation of classes by name from a fixed table: only registered names can be made, so text from outside
// (a saved behaviour type, a state name) never instantiates anything else. An unknown name is logged and
// gives null. Names keep their registration order.

#include "platform/runtime/Log.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::runtime {

template <typename Base, typename... Args> class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Base>(Args...)>;

    // Refuses (logged) an empty factory or a name that is already taken; the first registration stays.
    bool registerClass(const std::string& name, Factory factory)
    {
        if (!factory) {
            QLOG("ERROR: class \"", name, "\" registered without a factory; refused");
            return false;
        }
        if (findEntry(name)) {
            QLOG("ERROR: class \"", name, "\" is already registered; the first registration stays");
            return false;
        }
        _entries.push_back({name, std::move(factory)});
        return true;
    }

    // T built with the registry's arguments (std::make_shared<T>(args...)).
    template <typename T> bool registerType(const std::string& name)
    {
        return registerClass(name, [](Args... args) { return std::make_shared<T>(std::forward<Args>(args)...); });
    }

    // A new instance, or null (logged) for a name nobody registered.
    std::shared_ptr<Base> create(std::string_view name, Args... args) const
    {
        const Entry* entry = findEntry(name);
        if (!entry) {
            QLOG("ERROR: no class registered as \"", name, "\"; nothing created");
            return nullptr;
        }
        return entry->factory(std::forward<Args>(args)...);
    }

    bool has(std::string_view name) const { return findEntry(name) != nullptr; }

    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        result.reserve(_entries.size());
        for (const auto& e : _entries) result.push_back(e.name);
        return result;
    }

private:
    struct Entry {
        std::string name;
        Factory factory;
    };
    const Entry* findEntry(std::string_view name) const
    {
        for (const auto& e : _entries)
            if (e.name == name) return &e;
        return nullptr;
    }
    std::vector<Entry> _entries;
};

} // namespace platform::runtime
