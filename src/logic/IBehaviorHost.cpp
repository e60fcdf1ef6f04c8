/*
 * Gives an entity class its graph operations: the graph store is made on first need, and the calls
 * are passed on to it or to the JSON reader. HUD nodes are tracked apart from the store in
 * uiElements, keyed by raw pointer, with a weak reference that tells whether the node still lives.
 * addUINode enters a node, refreshUI builds the components of entries whose `shown` is false, and
 * removeUI drops them and clears the flag, so a later refreshUI builds them again.
 */
#include "logic/IBehaviorHost.h"

#include "core/IEntityLevel.h"
#include "game/ILevel.h"
#include "game/IWorld.h"
#include "logic/BehaviorReader.h"
#include "logic/IUIElement.h"
#include "logic/Node.h"
#include "model/BehaviorComponent.h"
#include "platform/display/DisplayObjectContainer.h"

#include <vector>

namespace logic {

IBehaviorHost::~IBehaviorHost() = default;

std::shared_ptr<model::BehaviorComponent> IBehaviorHost::ensureBehaviorComponent()
{
    if (behaviorComponent) return behaviorComponent;
    auto made = std::make_shared<model::BehaviorComponent>();
    // Stored before the dispatch, so a listener that calls back in here finds this component
    // instead of making a second one.
    behaviorComponent = made;
    dispatchBehaviorsAdded();
    return made;
}

void IBehaviorHost::addNode(const NodePtr& node)
{
    ensureBehaviorComponent()->addNode(node);
}

void IBehaviorHost::sortTriggers()
{
    if (behaviorComponent) behaviorComponent->sortTriggers(*this);
}

void IBehaviorHost::saveBehaviors()
{
    if (behaviorComponent) behaviorComponent->save(get_id());
}

void IBehaviorHost::addBehaviorsFromJSON(const platform::runtime::Json::Value& json, bool regenerateIds)
{
    BehaviorReader::read(*this, json, regenerateIds);
}

void IBehaviorHost::cleanupBehaviors()
{
    if (!behaviorComponent) return;
    // The local pointer keeps the component alive to the end of its own cleanup, even if the
    // member is reset meanwhile.
    auto component = behaviorComponent;
    component->cleanup();
}

namespace {
// The HUD layer of a level; null when the level is no entity level or has not built its layer yet.
platform::display::DisplayObjectContainer* uiLayerOf(game::ILevel* level)
{
    auto* entityLevel = dynamic_cast<core::IEntityLevel*>(level);
    return entityLevel ? entityLevel->get_uiLayer() : nullptr;
}
} // namespace

void IBehaviorHost::addUINode(const NodePtr& node)
{
    auto* ui = dynamic_cast<IUIElement*>(node.get());
    if (!ui) return;
    uiElements.set(node.get(), UIElement{node, ui, false});
    auto* world = game::IWorld::get_current();
    game::ILevel* level = world ? world->get_level() : nullptr;
    if (level && uiLayerOf(level)) refreshUI(*level);
}

void IBehaviorHost::removeUINode(Node* node)
{
    uiElements.remove(node);
}

void IBehaviorHost::refreshUI(game::ILevel& level)
{
    auto* layer = uiLayerOf(&level);
    // A component's construction may add or drop HUD nodes: walk a copy of the keys.
    std::vector<Node*> keys;
    for (const auto& [key, entry] : uiElements) keys.push_back(key);
    for (Node* key : keys) {
        // Looked up afresh for each key, since building an earlier component may have removed this
        // entry.
        auto* entry = uiElements.get(key);
        if (!entry || entry->shown) continue;
        NodePtr node = entry->node.lock();
        // `ui` points into the node, so once the node is gone the entry is dropped before `ui` is
        // touched.
        if (!node) {
            uiElements.remove(key);
            continue;
        }
        IUIElement* ui = entry->ui;
        ui->createComponent();
        if (auto comp = ui->get_uiComponent(); comp && layer) layer->addChild(comp);
        // `entry` may be stale after createComponent has run, hence the second lookup before the
        // flag is written.
        if (auto* still = uiElements.get(key)) still->shown = true;
    }
}

void IBehaviorHost::removeUI()
{
    std::vector<Node*> keys;
    for (const auto& [key, entry] : uiElements) keys.push_back(key);
    for (Node* key : keys) {
        auto* entry = uiElements.get(key);
        if (!entry || !entry->shown) continue;
        NodePtr node = entry->node.lock();
        if (!node) {
            uiElements.remove(key);
            continue;
        }
        IUIElement* ui = entry->ui;
        // Off whatever layer holds it: a level being unloaded may no longer be the current one.
        if (auto comp = ui->get_uiComponent(); comp && comp->parent()) comp->parent()->removeChild(comp);
        ui->destroyComponent();
        if (auto* still = uiElements.get(key)) still->shown = false;
    }
}

} // namespace logic
