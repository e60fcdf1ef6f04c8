/*
 * Keeps entity classes in three id-keyed sets and answers lookups, removals and sorted listings
 * over them. insert picks one set from the class's layer flags, and byId, byName and remove walk
 * the sets in one fixed order and stop at the first hit. The three listing getters share
 * sortedByName, which copies a set into a fresh vector. A failed lookup or removal is logged and
 * leaves the sets as they are.
 */
#include "game/Library.h"

#include "platform/runtime/Log.h"

#include <algorithm>

namespace game {

namespace {

std::string lowerAscii(std::string text)
{
    // Only bytes A to Z change, as in 'R' (82) - 65 + 97 = 114, 'r'; accented letters in UTF-8
    // pass through as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

std::vector<Library::ClassPtr> sortedByName(const Library::ClassMap& set, bool ignoreCase)
{
    std::vector<Library::ClassPtr> list;
    list.reserve(set.size());
    for (const auto& [id, entityClass] : set) list.push_back(entityClass);
    if (ignoreCase) {
        // "Rock" and "apple" compare as rock and apple here, so apple comes first; the plain
        // comparison below puts Rock first.
        std::sort(list.begin(), list.end(), [](const Library::ClassPtr& a, const Library::ClassPtr& b) {
            return lowerAscii(a->get_name()) < lowerAscii(b->get_name());
        });
    } else {
        std::sort(list.begin(), list.end(),
                  [](const Library::ClassPtr& a, const Library::ClassPtr& b) { return a->get_name() < b->get_name(); });
    }
    return list;
}

} // namespace

void Library::insert(const ClassPtr& entityClass)
{
    if (!entityClass) return;
    int id = entityClass->get_id();
    if (id < 1) {
        QLOG("refusing to insert library element with zero id:", entityClass->toString());
        return;
    }
    QLOG("insert into library [", id, "] => :", entityClass->toString());
    if (entityClass->get_bgGlobalLayer())
        bgObjects.set(id, entityClass);
    else if (entityClass->uiGlobalLayer)
        uiObjects.set(id, entityClass);
    else
        objects.set(id, entityClass);
}

Library::ClassPtr Library::byId(int id) const
{
    for (const ClassMap* set : {&objects, &bgObjects, &uiObjects})
        if (const ClassPtr* found = set->get(id)) return *found;
    QLOG("Entity class not found in library - id:", id);
    return nullptr;
}

Library::ClassPtr Library::byName(const std::string& name) const
{
    for (const ClassMap* set : {&objects, &bgObjects, &uiObjects})
        for (const auto& [id, entityClass] : *set)
            if (entityClass->get_name() == name) return entityClass;
    QLOG("Entity class not found in library - name:", name);
    return nullptr;
}

void Library::remove(int id)
{
    for (ClassMap* set : {&objects, &bgObjects, &uiObjects})
        if (set->remove(id)) return;
    QLOG("Entity class not found in library for DELETE:", id);
}

void Library::removeAll()
{
    // The sets are swapped out first: a class's cleanup may reach the library again.
    ClassMap fg, bg, ui;
    // After the swaps a lookup made during cleanup finds nothing, and an insert lands in the
    // emptied members instead of the map being walked.
    std::swap(fg, objects);
    std::swap(bg, bgObjects);
    std::swap(ui, uiObjects);
    for (ClassMap* set : {&fg, &bg, &ui})
        for (auto& [id, entityClass] : *set) {
            ClassPtr hold = entityClass;
            hold->cleanup();
        }
}

std::vector<Library::ClassPtr> Library::get_allFG() const
{
    return sortedByName(objects, true);
}
std::vector<Library::ClassPtr> Library::get_allBG() const
{
    return sortedByName(bgObjects, true);
}
std::vector<Library::ClassPtr> Library::get_allUI() const
{
    return sortedByName(uiObjects, false);
}

} // namespace game
