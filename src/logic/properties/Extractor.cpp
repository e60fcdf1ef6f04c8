/*
 * Reads one number from an entity and sends it on in place of the incoming value. evaluate reads
 * either the entity the signal came for or the one found by findTarget, which keeps weak
 * references by id in states so that the level is not searched for each signal. Both reset methods
 * drop such references, and the next signal searches again.
 */
#include "logic/properties/Extractor.h"

#include "assets/Image.h"
#include "core/IEntity.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/properties/Units.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <algorithm>

namespace logic::properties {

void Extractor::construct(IBehaviorHost& host, const Value* data)
{
    targetId = 0;
    prop.reset();
    states.clear();
    declare("Extractor", {"extract"}, {"value"}, {true}, "external.png");
    set_active(true);
    initDeclared(host, data);
    serializable(data, {SavedKey::integer<Extractor>(
                            "targetId", [](const Extractor& n) { return n.targetId; },
                            [](Extractor& n, int v) { n.targetId = v; }),
                        SavedKey{"prop",
                                 [](const Node& n) {
                                     const auto& p = static_cast<const Extractor&>(n).prop;
                                     return p ? Value(*p) : Value(nullptr);
                                 },
                                 [](Node& n, const Value& v) -> std::optional<std::string> {
                                     // Two levels of optional: an empty outer one means the value
                                     // is no text at all, an empty inner one means no property is
                                     // chosen, which is accepted.
                                     auto text = SavedKey::toText(v);
                                     if (!text) return "not a text: " + platform::runtime::Json::stringify(v);
                                     // An unknown name is turned down with a message before the
                                     // assignment, so prop keeps its former value.
                                     if (*text && std::find(availableProps.begin(), availableProps.end(), **text) ==
                                                      availableProps.end())
                                         return "not a property the node reads: " + **text;
                                     static_cast<Extractor&>(n).prop = *text;
                                     return std::nullopt;
                                 }}});
    registerForReset();
    // Has to follow the loading, as the status text is made from targetId and prop.
    updateStatus();
}

void Extractor::updateStatus()
{
    if (!prop) {
        set_status(std::string());
        return;
    }
    set_status((targetId == 0 ? "this " : "other ") + *prop);
}

int Extractor::extract(const std::optional<std::string>& which, core::IEntity& entity)
{
    if (!which) return 0;
    const std::string& p = *which;
    if (p == "x") return Units::toInt(entity.get_fastOrigin().x);
    if (p == "y") return Units::toInt(entity.get_fastOrigin().y);
    if (p == "alpha") {
        auto image = entity.get_image();
        // Opacity is sent in percent: 0.5 gives 50.
        return image ? Units::toInt(image->alpha() * 100) : 0;
    }
    if (p == "rotation") {
        auto* physics = physicsOf(entity);
        return physics ? physics->get_rot() : 0;
    }
    if (p == "x velocity" || p == "y velocity") {
        auto* physics = physicsOf(entity);
        if (!physics) {
            QLOG("ERROR: missing physics, cannot extract velocity");
            return 0;
        }
        // Fills both components at once, and the next line picks the one asked for.
        physics->getLinearVelocity(velocityCache);
        return Units::toInt(p == "x velocity" ? velocityCache.x : velocityCache.y);
    }
    return 0;
}

std::shared_ptr<core::IEntity> Extractor::findTarget()
{
    // A remembered target is returned without a search as long as it is still alive; an expired
    // entry is erased first so that the final lookup cannot find it.
    if (auto at = states.find(targetId); at != states.end()) {
        if (auto held = at->second.lock()) return held;
        // Released since it was found: look again.
        states.erase(at);
    }
    if (!game::World::exists()) return nullptr;
    const auto& level = game::World::get_instance()->get_currentLevel();
    if (!level) return nullptr;
    int looked = 0;
    for (const auto& [key, candidate] : level->entities) {
        ++looked;
        // The loop runs through all entities without stopping at a match, so if two shared an id
        // the later one would be kept.
        if (candidate && candidate->get_id() == targetId) states[targetId] = candidate;
    }
    QLOG("extract searched:", looked);
    auto at = states.find(targetId);
    return at == states.end() ? nullptr : at->second.lock();
}

void Extractor::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // Ids below 1 mean the signal's own entity, which needs no lookup.
    if (targetId < 1) {
        if (entity) evaluateOutputs(entity, extract(prop, *entity), inputIndex);
        return;
    }
    auto target = findTarget();
    if (!target) {
        QLOG("ERROR! unable to locate target ", targetId);
        return;
    }
    // The value is read from the target, but the signal goes on for the entity it came for. When
    // no target is found nothing is sent.
    evaluateOutputs(entity, extract(prop, *target), inputIndex);
}

void Extractor::reset(bool flag)
{
    states.clear();
}

void Extractor::resetEntity(core::IEntity& entity)
{
    // The map is keyed by entity id, so this forgets only the given entity, and does nothing if it
    // was not remembered.
    states.erase(entity.get_id());
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Extractor::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Extractor>::create(*this, "properties-extractor");
}

} // namespace logic::properties
