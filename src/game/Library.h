#pragma once
// The entity classes of the open game, by id and by name, in three sets by the global layer they are drawn
// in: foreground, background and UI. The set is chosen once, when a class is filed; a class with both layer
// flags counts as background. The library owns its classes until removeAll releases them.

#include "core/IEntityClass.h"
#include "util/OrderedMap.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

class Library {
public:
    using ClassPtr = std::shared_ptr<core::IEntityClass>;
    using ClassMap = util::OrderedMap<int, ClassPtr>;

    // Files the class under its id in its set; a class without a stored id (below 1) is refused.
    void insert(const ClassPtr& entityClass);
    // Foreground, then background, then UI; null (logged) when no set has the id.
    ClassPtr byId(int id) const;
    // The first class of that exact name, searching the sets in the same order; null (logged) when none.
    ClassPtr byName(const std::string& name) const;
    // Takes the id out of the first set that holds it; the class itself is not released.
    void remove(int id);
    // Releases every class and empties the three sets.
    void removeAll();

    // New arrays sorted by name: foreground and background ignoring ASCII case, UI as the names are (so
    // upper-case letters come first). Equal names come out in no particular order.
    std::vector<ClassPtr> get_allFG() const;
    std::vector<ClassPtr> get_allBG() const;
    std::vector<ClassPtr> get_allUI() const;

    ClassMap objects;
    ClassMap bgObjects;
    ClassMap uiObjects;
};

} // namespace game
