#pragma once
// The numeric properties a tween can animate, by class: a getter/setter pair per name. A class registers its
// table once (define<C>); a tween of a C, or of any subclass of an event dispatcher class that has a table,
// finds the pair by name. Bound properties hold a raw pointer to the target: the tween only uses one after
// locking its weak reference to the same object.

#include "platform/events/EventDispatcher.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform::tween {

class TweenProperties {
public:
    struct Accessor {
        std::function<double(void*)> get;
        std::function<void(void*, double)> set;
    };

    // A property found on one object: `self` already points at the class the accessor was made for.
    struct Bound {
        void* self = nullptr;
        const Accessor* accessor = nullptr;
        double get() const { return accessor->get(self); }
        void set(double v) const { accessor->set(self, v); }
    };

    // Registers (or replaces) property `name` of class C.
    template <typename C>
    static void define(const std::string& name, std::function<double(C&)> get, std::function<void(C&, double)> set)
    {
        Accessor accessor{[get](void* p) { return get(*static_cast<C*>(p)); },
                          [set](void* p, double v) { set(*static_cast<C*>(p), v); }};
        Caster caster;
        if constexpr (std::is_base_of_v<events::EventDispatcher, C> && std::is_polymorphic_v<C>) {
            caster = [](events::EventDispatcher* d) -> void* { return dynamic_cast<C*>(d); };
        }
        defineErased(std::type_index(typeid(C)), std::move(caster), name, std::move(accessor));
    }

    // Finds property `name` of obj, first in T's own table, then (for event dispatchers) in the table of the
    // most recently registered class obj is an instance of.
    template <typename T> static std::optional<Bound> find(T* obj, const std::string& name)
    {
        using Plain = std::remove_cv_t<T>;
        if (!obj) return std::nullopt;
        void* self = const_cast<void*>(static_cast<const void*>(obj));
        if (const Accessor* a = lookupExact(std::type_index(typeid(Plain)), name)) return Bound{self, a};
        if constexpr (std::is_base_of_v<events::EventDispatcher, Plain>) {
            auto* dispatcher = const_cast<events::EventDispatcher*>(static_cast<const events::EventDispatcher*>(obj));
            return lookupDispatcher(dispatcher, name);
        }
        return std::nullopt;
    }

private:
    using Caster = std::function<void*(events::EventDispatcher*)>;
    struct Table {
        std::type_index type;
        Caster caster;
        std::unordered_map<std::string, Accessor> properties;
    };

    static void defineErased(std::type_index type, Caster caster, const std::string& name, Accessor accessor);
    static const Accessor* lookupExact(std::type_index type, const std::string& name);
    static std::optional<Bound> lookupDispatcher(events::EventDispatcher* obj, const std::string& name);
    static std::vector<std::unique_ptr<Table>>& tables();
};

} // namespace platform::tween
