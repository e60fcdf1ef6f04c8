/*
 * Builds drop-down pickers and turns their selections back into ids. A selection is held only as
 * text, so names link both directions: items are added by name, and the readers look the name up
 * again in the library or among the current level's entities. The entity picker depends on the
 * class picker: it is filled once when built and again when that picker reports a selection.
 * Without a current world or level the pickers still come back, just without classes or entities.
 */
#include "util/UI.h"

#include "components/ComboBox.h"
#include "core/IEntity.h"
#include "core/IEntityClass.h"
#include "game/ILevel.h"
#include "game/IWorld.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Mouse.h"

#include <algorithm>
#include <optional>

namespace util {

// clang-format off
const std::array<std::string_view, 38> UI::FONTS = {
    "acidic", "anagram", "arkhip", "baloo", "benjamin", "bigfish", "bison", "cookies", "DDIN", "digital7",
    "fancypants", "felt", "flavors", "gothic", "graffiti", "hammerhead", "heavydata", "helvchildren", "hydrophilia",
    "ink", "komika", "kontanter", "lavender", "littlecutie", "magenta", "makhina", "maxwell", "moby", "montserrat",
    "oduda", "polaris", "prime", "titan", "sensei", "showguide", "squid", "typewriter2", "woodennickel"};

const std::array<std::string_view, 51> UI::PIXEL_FONTS = {
    "04b09", "04b19", "04b30", "alkhemikal", "attacker", "awesome", "bangalore", "bitbox1", "bitbox2", "comicoro",
    "commonpixel", "compass", "cruelty", "edition12", "efforts", "equipment", "expression", "fraktur", "futile",
    "grapesoda", "hachicro", "helvetipxl", "homicide", "humankind", "hungry", "improbable", "kiwisoda", "marksman",
    "matchup", "memory", "mines", "mordred", "nightmare", "oldpixel", "owrekynge", "pentagram", "pixelate", "poiiz",
    "rivalry", "scriptorium", "seraphim", "serpent", "shattered", "softball", "spacedust", "targets", "venice",
    "wasted", "zapper", "zelda", "zombie"};
// clang-format on

std::vector<std::string> UI::fontPickerItems()
{
    std::vector<std::string> items;
    items.reserve(FONTS.size() + PIXEL_FONTS.size());
    for (auto f : FONTS) items.emplace_back(f);
    for (auto f : PIXEL_FONTS) items.emplace_back(f);
    std::reverse(items.begin(), items.end());
    return items;
}

// Exact and case-sensitive: "DDIN" is known, "ddin" is not.
bool UI::isKnownFont(std::string_view name)
{
    return std::find(FONTS.begin(), FONTS.end(), name) != FONTS.end() ||
           std::find(PIXEL_FONTS.begin(), PIXEL_FONTS.end(), name) != PIXEL_FONTS.end();
}

void UI::toggleCursor(bool show)
{
    using platform::display::Mouse;
    if (!Mouse::supportsCursor()) return;
    if (show)
        Mouse::show();
    else
        Mouse::hide();
}

bool UI::entityNameLess(const std::string* a, const std::string* b)
{
    // One shared empty string stands for a null name, so x and y can be references in both cases.
    static const std::string EMPTY;
    const std::string& x = a ? *a : EMPTY;
    const std::string& y = b ? *b : EMPTY;
    // Folds only A to Z, whatever the locale: "Bob" and "bob" compare equal. Bytes are compared
    // unsigned, so UTF-8 letters such as "ä" sort after the ASCII ones even where char is signed.
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [&](char p, char q) {
        return lower(static_cast<unsigned char>(p)) < lower(static_cast<unsigned char>(q));
    });
}

namespace {

// The current level's foreground entities, then its UI entities; background entities are never offered.
std::vector<std::shared_ptr<core::IEntity>> pickerEntities()
{
    // The list owns a share of each entity, so they stay alive while a caller goes through it. No
    // world or no level gives an empty list.
    std::vector<std::shared_ptr<core::IEntity>> out;
    auto* world = game::IWorld::get_current();
    auto* level = world ? world->get_level() : nullptr;
    if (!level) return out;
    for (const auto* map : {&level->get_entities(), &level->get_uiEntities()})
        for (const auto& entry : *map)
            if (entry.second) out.push_back(entry.second);
    return out;
}

std::optional<std::string> selectedText(const components::ComboBox& picker)
{
    auto item = picker.get_selectedItem();
    if (!item.isString()) return std::nullopt;
    return item.asString();
}

} // namespace

std::shared_ptr<components::ComboBox> UI::buildEntityClassPicker(platform::display::DisplayObjectContainer* parent,
                                                                 int entityId, int classId, const std::string& label)
{
    auto picker = components::ComboBox::create(parent, 0, 0, label);
    int preselect = 0;
    // A class id wins over the entity id, and 0 already counts as given.
    if (classId > -1) {
        preselect = classId;
    } else {
        // No early exit: if several entities share the id, the class of the last one counts. An
        // entity without a class leaves the preselection as it was.
        for (const auto& entity : pickerEntities())
            if (entity->get_id() == entityId && entity->get_entityClass())
                preselect = entity->get_entityClass()->get_id();
    }
    if (label == "Any Type") picker->addItem("Any Type");
    auto* world = game::IWorld::get_current();
    if (!world) return picker;
    for (const auto& list : {world->get_libraryFG(), world->get_libraryUI()}) {
        for (const auto& entityClass : list) {
            picker->addItem(entityClass->get_name());
            // Chosen by name, not by id; extractSelectedClassId later finds the id through the
            // same name.
            if (entityClass->get_id() == preselect) picker->set_selectedItem(entityClass->get_name());
        }
    }
    return picker;
}

int UI::extractSelectedClassId(const components::ComboBox& picker)
{
    auto text = selectedText(picker);
    auto* world = game::IWorld::get_current();
    if (!text || !world) return 0;
    auto entityClass = world->libraryByName(*text);
    return entityClass ? entityClass->get_id() : 0;
}

int UI::extractSelectedEntityId(const components::ComboBox& picker)
{
    auto text = selectedText(picker);
    if (!text) return 0;
    for (const auto& entity : pickerEntities()) {
        // An entity without a name cannot be found: its item reads "no name", which gives 0 unless
        // an entity really has that name.
        auto name = entity->get_name();
        if (name && *name == *text) return entity->get_id();
    }
    return 0;
}

std::shared_ptr<components::ComboBox>
UI::buildEntityPicker(bool showAny, const std::shared_ptr<components::ComboBox>& classPicker, int selectedId)
{
    auto picker = components::ComboBox::create(classPicker ? classPicker->parent() : nullptr, 0, 0,
                                               showAny ? "Any Object" : "Select Object");
    // populateEntityPicker enables it only when the id it is given is found, or is 0 with "Any
    // Object" on offer. Without a class picker it stays empty and disabled.
    picker->set_enabled(false);
    if (!classPicker) return picker;
    populateEntityPicker(showAny, *classPicker, *picker, selectedId);
    // Neither picker holds the other: the refill runs only while both exist.
    std::weak_ptr<components::ComboBox> weakPicker = picker;
    // The listener is attached to the class picker itself, so a strong reference to that picker
    // here would keep it alive for good.
    std::weak_ptr<components::ComboBox> weakClasses = classPicker;
    classPicker->addEventListener(platform::events::Event::SELECT,
                                  [showAny, weakPicker, weakClasses](platform::events::Event&) {
                                      auto entities = weakPicker.lock();
                                      auto classes = weakClasses.lock();
                                      if (!entities || !classes) return;
                                      // The old items belong to the former class and go first,
                                      // along with the selection. Passing -1 then keeps "Any
                                      // Object" from being chosen, which an id of 0 would do.
                                      entities->removeAll();
                                      entities->set_enabled(true);
                                      entities->set_selectedItem(nullptr);
                                      populateEntityPicker(showAny, *classes, *entities, -1);
                                  });
    return picker;
}

void UI::populateEntityPicker(bool showAny, const components::ComboBox& classPicker, components::ComboBox& picker,
                              int selectedId)
{
    // This is 0 when no class is chosen; then only entities whose class id is 0 would pass the
    // filter below.
    int classId = extractSelectedClassId(classPicker);
    if (showAny) {
        picker.addItem("Any Object");
        // extractSelectedEntityId gives 0 when no entity bears the chosen name, as with "Any
        // Object", so passing that 0 back in shows the item again.
        if (selectedId == 0) {
            picker.set_selectedItem("Any Object");
            picker.set_enabled(true);
        }
    }
    auto entities = pickerEntities();
    // Names are kept for the sort: get_name hands out a copy.
    std::vector<std::pair<std::optional<std::string>, std::shared_ptr<core::IEntity>>> named;
    named.reserve(entities.size());
    for (auto& entity : entities) named.emplace_back(entity->get_name(), entity);
    // Stable, so equal names keep the order of pickerEntities, foreground before UI. Entities
    // without a name count as empty and come first.
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        return entityNameLess(a.first ? &*a.first : nullptr, b.first ? &*b.first : nullptr);
    });
    for (const auto& [name, entity] : named) {
        auto* entityClass = entity->get_entityClass();
        // An entity without a class is never listed, even for id 0.
        if (!entityClass || entityClass->get_id() != classId) continue;
        picker.addItem(name ? *name : std::string("no name"));
        if (entity->get_id() == selectedId) {
            // An entity without a name selects nothing: no item is equal to it.
            if (name) picker.set_selectedItem(*name);
            picker.set_enabled(true);
        }
    }
}

std::shared_ptr<components::ComboBox> UI::buildFontPicker(platform::display::DisplayObjectContainer* parent,
                                                          const std::string* selected)
{
    auto picker = components::ComboBox::create(parent, 0, 0, "Select Font");
    for (const auto& font : fontPickerItems()) picker->addItem(font);
    if (selected) picker->set_selectedItem(*selected);
    return picker;
}

} // namespace util
