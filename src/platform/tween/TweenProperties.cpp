/*
 * Keeps one program-wide list of accessor tables, one per class, and searches it either by exact
 * type or, for event dispatchers, by casting the object to each registered class. Every access
 * goes through tables(), which registers the display object properties on its first call.
 * Accessors live in map nodes that stay put as more are added, so the pointers held in Bound
 * remain valid.
 */
#include "platform/tween/TweenProperties.h"

#include "platform/tween/DisplayObjectTweens.h"

namespace platform::tween {

std::vector<std::unique_ptr<TweenProperties::Table>>& TweenProperties::tables()
{
    static std::vector<std::unique_ptr<Table>> all;
    static bool builtIns = false;
    if (!builtIns) {
        builtIns = true; // set first: registering calls back into this function
        DisplayObjectTweens::registerProperties();
    }
    return all;
}

void TweenProperties::defineErased(std::type_index type, Caster caster, const std::string& name, Accessor accessor)
{
    auto& all = tables();
    Table* table = nullptr;
    for (auto& t : all) {
        if (t->type == type) table = t.get();
    }
    if (!table) {
        // The caster is stored only when the table is made; later definitions for the class add
        // just their accessor.
        all.push_back(std::make_unique<Table>(Table{type, std::move(caster), {}}));
        table = all.back().get();
    }
    table->properties[name] = std::move(accessor);
}

const TweenProperties::Accessor* TweenProperties::lookupExact(std::type_index type, const std::string& name)
{
    for (auto& t : tables()) {
        if (t->type != type) continue;
        auto it = t->properties.find(name);
        return it == t->properties.end() ? nullptr : &it->second;
    }
    return nullptr;
}

std::optional<TweenProperties::Bound> TweenProperties::lookupDispatcher(events::EventDispatcher* obj,
                                                                        const std::string& name)
{
    auto& all = tables();
    // Later registrations are usually subclasses of earlier ones: let them win.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const Table& t = **it;
        // Classes that are not event dispatchers have an empty caster and are found by exact type
        // only.
        if (!t.caster) continue;
        auto prop = t.properties.find(name);
        if (prop == t.properties.end()) continue;
        // Keeps the cast result instead of obj: the accessor casts self straight back to its
        // class, whose address can differ from the dispatcher base's.
        if (void* self = t.caster(obj)) return Bound{self, &prop->second};
    }
    return std::nullopt;
}

} // namespace platform::tween
