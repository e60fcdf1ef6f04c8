/*
 * Turns pointer events into output signals in two stages. Listeners on the pointer targets of the
 * class's entities, or on the level in global mode, store the event type and make the node active;
 * trigger later takes the stored type and evaluate sends it to the output that eventMap gives.
 * Reset decides which listeners are attached, and spawn and despawn events keep them in step with
 * the entities in between. Clicks on the player's own pawn and global clicks also go to the other
 * players, whose clicks arrive through the network registry and are fired by the same trigger.
 */
#include "logic/triggers/MouseClick.h"

#include "core/Entity.h"
#include "core/EntityClass.h"
#include "events/DespawnEvent.h"
#include "events/SpawnEvent.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/Port.h"
#include "logic/triggers/Game.h"
#include "platform/display/Sprite.h"
#include "platform/events/MouseEvent.h"
#include "platform/runtime/Log.h"
#include "platform/serial/Serializer.h"
#include "server/CurrentLevel.h"
#include "server/IMultiplayerController.h"
#include "server/PeerMsg.h"
#include "server/PeerMsgMouse.h"
#include "ui/nodeproperties/NodePropertyLayout.h"
#include "util/NetworkRegistry.h"

#include <algorithm>

namespace logic::triggers {

using platform::events::MouseEvent;

namespace {

const std::string TOUCH_BEGIN = "touchBegin";
const std::string TOUCH_END = "touchEnd";
const std::string TOUCH_ROLL_OVER = "touchRollOver";
const std::string TOUCH_ROLL_OUT = "touchRollOut";

// Gives -1 for a type that is not in eventMap, so a caller that uses the result as an array index
// must either check it or pass only mapped types.
int clickIndex(const std::string& type)
{
    const auto& map = MouseClick::eventMap();
    auto it = map.find(type);
    return it == map.end() ? -1 : it->second;
}

// Null both when there is no world and when the world has no current level, so callers need a
// single test.
std::shared_ptr<game::Level> currentLevelPtr()
{
    auto* world = Game::world();
    return world ? world->get_currentLevel() : nullptr;
}

// Policy 2 marks a class of players' pawns. An entity without a class counts as neither a remote
// pawn nor an own one.
bool isRemotePawnOf(const core::IEntity& entity)
{
    const auto* cls = entity.get_entityClass();
    return cls && cls->get_replicationPolicy() == 2 && !entity.isMine;
}

// MouseClick nodes constructed and not yet cleaned up: the last one to go empties the shared tables.
int liveMouseClickNodes = 0;

bool isOwnPawn(const core::IEntity& entity)
{
    const auto* cls = entity.get_entityClass();
    return cls && cls->get_replicationPolicy() == 2 && entity.isMine;
}

// Peers' clicks received and not fired yet.
int pendingNetClicks()
{
    return util::NetworkRegistry::get_instance().netClickEvents;
}

} // namespace

// The values follow the order of outputNames set in construct (0 down, 1 up, 2 over, 3 out) and
// also index activeOutputs, so the three must change together. Left, right and touch presses share
// output 0.
const std::map<std::string, int>& MouseClick::eventMap()
{
    static const std::map<std::string, int> map = {{MouseEvent::MOUSE_DOWN, 0},
                                                   {MouseEvent::RIGHT_MOUSE_DOWN, 0},
                                                   {TOUCH_BEGIN, 0},
                                                   {MouseEvent::MOUSE_UP, 1},
                                                   {MouseEvent::RIGHT_MOUSE_UP, 1},
                                                   {TOUCH_END, 1},
                                                   {MouseEvent::ROLL_OVER, 2},
                                                   {TOUCH_ROLL_OVER, 2},
                                                   {MouseEvent::ROLL_OUT, 3},
                                                   {TOUCH_ROLL_OUT, 3}};
    return map;
}

// The tables are static, so this drops the waiting events of every MouseClick node at once.
// Listeners stay attached.
void MouseClick::resetShared()
{
    mouseEvents.clear();
    spriteToEntity.clear();
    lastGlobalEvent.clear();
    lastEventFrame = 0;
}

void MouseClick::construct(IBehaviorHost& host, const Value* data)
{
    global = false;
    globalClicksHandled = false;
    // All off until reset looks at the links; handlers that run before then find no output to
    // serve.
    activeOutputs = {false, false, false, false};
    // The desktop has no touch events to prefer: the mouse events are always used.
    multiTouchSupported = false;
    // Every node made logs these: joined without a stream, which would cost more than the rest of the line.
    platform::runtime::Log::write(__FILE__, __LINE__, "Force mouse CLICK events on Windows.");
    platform::runtime::Log::write(__FILE__, __LINE__,
                                  std::string("Init MouseClick - multitouch enabled:") +
                                      (multiTouchSupported ? "true" : "false"));
    name = "MouseClick";
    outputNames = {"down", "up", "over", "out"};
    iconName = "mouse.png";
    initNode(host, data, 0, 4);
    isTrigger = true;
    runWhenPaused = true;
    registerForReset();
    // Comes before the listeners are attached below, because pressTypes chooses the left or right
    // button from rightClick.
    serializable(
        data, {SavedKey::boolean<MouseClick>(
                   "global", [](const MouseClick& n) { return n.global; }, [](MouseClick& n, bool v) { n.global = v; }),
               SavedKey::boolean<MouseClick>(
                   "rightClick", [](const MouseClick& n) { return n.rightClick; },
                   [](MouseClick& n, bool v) { n.rightClick = v; })});
    ++liveMouseClickNodes;
    // A class read before its level (an exported start reads every class first) is no failure: the entity
    // listeners attach at the level's reset and the global ones at the first poll once the level is in.
    if (currentLevelPtr()) initGlobalListener();
}

// Touch wins over rightClick, which has no effect while multiTouchSupported is set.
std::pair<std::string, std::string> MouseClick::pressTypes() const
{
    if (multiTouchSupported) return {TOUCH_BEGIN, TOUCH_END};
    if (rightClick) return {MouseEvent::RIGHT_MOUSE_DOWN, MouseEvent::RIGHT_MOUSE_UP};
    return {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP};
}

// Can be called repeatedly: the flag stops a second registration. Without a level the flag stays
// false, so a global node tries again at its next get_active.
void MouseClick::initGlobalListener()
{
    if (globalClicksHandled) return;
    auto level = currentLevelPtr();
    if (!level) {
        QLOG("Error: Unable to add global click handler (level is null)! for ",
             entityClass ? entityClass->toString() : std::string("null"));
        return;
    }
    auto [press, release] = pressTypes();
    for (const auto& type : {press, release, MouseEvent::ROLL_OVER, MouseEvent::ROLL_OUT})
        level->addEventListener(type, this, &MouseClick::mouseHandlerGlobal);
    // Remembered because the current level may have changed by the time the listeners have to come
    // off.
    _globalLevel = level;
    globalClicksHandled = true;
}

// Takes off both buttons and touch, not just the present pressTypes, since rightClick may have
// changed after the listeners went on. The caller must clear globalClicksHandled, or they would
// not be attached again.
void MouseClick::removeGlobalListeners()
{
    auto level = _globalLevel.lock();
    _globalLevel.reset();
    if (!level) return;
    for (const auto& type :
         {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::RIGHT_MOUSE_DOWN, MouseEvent::RIGHT_MOUSE_UP,
          TOUCH_BEGIN, TOUCH_END, MouseEvent::ROLL_OVER, MouseEvent::ROLL_OUT})
        level->removeEventListener(type, this, &MouseClick::mouseHandlerGlobal);
}

// Polling has a side effect here: after a reset, a global node gets its level listeners back
// through this call. A waiting peer click makes the node active even when its own flag is off, so
// that trigger can look for the pawn it belongs to.
bool MouseClick::get_active() const
{
    if (global && !globalClicksHandled) const_cast<MouseClick*>(this)->initGlobalListener();
    return Node::get_active() || pendingNetClicks() > 0;
}

// With flag false the listeners go on the class's present entities, with true they come off.
void MouseClick::reset(bool flag)
{
    if (outputs.empty()) return;
    networkEnabled = entityClass && entityClass->get_replicationPolicy() == 2;
    // Must be filled before addListeners runs, which attaches handlers only for outputs that have
    // links.
    for (size_t i = 0; i < activeOutputs.size(); ++i)
        activeOutputs[i] = i < outputs.size() && outputs[i] && !outputs[i]->links.empty();
    // The level the global listeners went on, whether or not it is still the current one.
    removeGlobalListeners();
    globalClicksHandled = false;
    // A global node needs no entity listeners and gets its level ones at the next poll. A node
    // being cleaned up must not attach anything again.
    if (_releasing || global) return;
    auto level = currentLevelPtr();
    if (level) {
        // Collected first, so the level's maps are not being walked while targets are moved in or
        // out of the UI layer.
        std::vector<EntityPtr> mine;
        for (const auto* map : {&level->entities, &level->uiEntities})
            for (const auto& [key, e] : *map)
                if (static_cast<const core::IEntityClass*>(entityClass) == e->get_entityClass()) mine.push_back(e);
        for (const auto& e : mine) {
            if (flag)
                removeListeners(e);
            else
                addListeners(e);
        }
    }
    // Removed before being added, so that repeated resets do not leave the handlers registered
    // more than once.
    if (auto* cls = dynamic_cast<core::EntityClass*>(entityClass)) {
        cls->removeEventListener(events::SpawnEvent::SPAWNED, this, &MouseClick::spawnHandler);
        cls->removeEventListener(events::DespawnEvent::DESPAWNED, this, &MouseClick::despawnHandler);
        cls->addEventListener(events::SpawnEvent::SPAWNED, this, &MouseClick::spawnHandler);
        cls->addEventListener(events::DespawnEvent::DESPAWNED, this, &MouseClick::despawnHandler);
        _listenedClass = std::static_pointer_cast<core::EntityClass>(cls->shared_from_this());
    }
}

void MouseClick::cleanup()
{
    // A deleted node leaves no listener on the level, on any pointer target or on its class.
    const bool first = !_releasing;
    // Keeps a later reset from attaching listeners again, and a second cleanup from lowering the
    // live count twice.
    _releasing = true;
    removeGlobalListeners();
    globalClicksHandled = false;
    for (const auto& weak : _targets)
        if (auto target = weak.lock()) removeSpriteListeners(*target);
    _targets.clear();
    if (auto cls = _listenedClass.lock()) {
        cls->removeEventListener(events::SpawnEvent::SPAWNED, this, &MouseClick::spawnHandler);
        cls->removeEventListener(events::DespawnEvent::DESPAWNED, this, &MouseClick::despawnHandler);
    }
    _listenedClass.reset();
    // When the game's last MouseClick goes (its game unloads), no stored event or target is left for the next.
    if (first && !outputs.empty() && --liveMouseClickNodes == 0) resetShared();
    Node::cleanup();
}

// Prepares one entity for local clicks: its pointer target is enabled, given handlers, placed in
// the UI layer and entered in spriteToEntity. Entities that are not core::Entity are skipped.
void MouseClick::addListeners(const EntityPtr& entity)
{
    auto* e = dynamic_cast<core::Entity*>(entity.get());
    if (!e) return;
    auto target = e->get_mouseTarget();
    target->setMouseEnabled(true);
    auto [press, release] = pressTypes();
    for (const auto& type : {press, release, MouseEvent::ROLL_OVER, MouseEvent::ROLL_OUT})
        if (activeOutputs[static_cast<size_t>(clickIndex(type))])
            target->addEventListener(type, this, &MouseClick::mouseHandler);
    if (auto level = currentLevelPtr(); level && level->uiLayer) level->uiLayer->addChild(target);
    // mouseHandler finds the entity through this entry; without it the event would be dropped as
    // having an invalid target.
    spriteToEntity[target] = entity;
    // Expired targets are dropped and known ones not added twice, so the list does not grow with
    // each reset.
    std::erase_if(_targets, [](const std::weak_ptr<platform::display::Sprite>& w) { return w.expired(); });
    const bool known =
        std::any_of(_targets.begin(), _targets.end(),
                    [&](const std::weak_ptr<platform::display::Sprite>& w) { return w.lock() == target; });
    if (!known) _targets.push_back(target);
}

void MouseClick::removeSpriteListeners(platform::display::Sprite& target)
{
    for (const auto& type :
         {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::RIGHT_MOUSE_DOWN, MouseEvent::RIGHT_MOUSE_UP,
          TOUCH_BEGIN, TOUCH_END, MouseEvent::ROLL_OVER, MouseEvent::ROLL_OUT})
        target.removeEventListener(type, this, &MouseClick::mouseHandler);
}

// Undoes the handlers and the UI layer placement of addListeners. A target that has another
// parent, or none, is left where it is.
void MouseClick::removeListeners(const EntityPtr& entity)
{
    auto* e = dynamic_cast<core::Entity*>(entity.get());
    if (!e) return;
    auto target = e->get_mouseTarget();
    if (auto level = currentLevelPtr(); level && level->uiLayer && target->parent() == level->uiLayer.get())
        level->uiLayer->removeChild(target);
    removeSpriteListeners(*target);
}

// Covers entities that appear after a reset, which the reset's own pass could not see.
void MouseClick::spawnHandler(platform::events::Event& event)
{
    if (auto* spawn = dynamic_cast<events::SpawnEvent*>(&event); spawn && spawn->entity) addListeners(spawn->entity);
}

void MouseClick::despawnHandler(platform::events::Event& event)
{
    if (auto* gone = dynamic_cast<events::DespawnEvent*>(&event); gone && gone->entity) removeListeners(gone->entity);
}

// Stores the event instead of firing it, since it arrives outside the poll. A newer event replaces
// one still waiting for the same entity.
void MouseClick::mouseHandler(platform::events::Event& event)
{
    QLOG("[*CLICK*] local handler:", event.type());
    if (global) return;
    auto* sprite = dynamic_cast<platform::display::Sprite*>(event.currentTarget());
    std::shared_ptr<core::IEntity> entity;
    if (sprite) {
        auto key = std::static_pointer_cast<platform::display::Sprite>(sprite->shared_from_this());
        if (auto it = spriteToEntity.find(key); it != spriteToEntity.end()) entity = it->second.lock();
    }
    if (!entity) {
        QLOG("ERROR: invalid target passed to mouse handler", event.type());
        return;
    }
    mouseEvents.set(entity, event.type());
    lastEventFrame = Game::frame();
    // Without this the stored event would wait, as trigger returns early for an inactive node.
    set_active(true);
    // Clicks on other entities stay local; only those on the player's own pawn are sent.
    if (isOwnPawn(*entity)) replicateClick(clickIndex(event.type()), entity.get());
}

void MouseClick::mouseHandlerGlobal(platform::events::Event& event)
{
    if (!global) return;
    const int index = clickIndex(event.type());
    // The negative test has to come first, because the cast would turn -1 into a huge index. An
    // event whose output has no links neither wakes the node nor is sent.
    if (index < 0 || !activeOutputs[static_cast<size_t>(index)]) return;
    QLOG("[*CLICK*] store global mouse event [", event.type(), "] at frame:", Game::frame());
    lastEventFrame = Game::frame();
    lastGlobalEvent = event.type();
    set_active(true);
    replicateClick(index, nullptr);
}

// Does nothing before the first reset, which sets networkEnabled. A null entity is sent as a
// global click with id 0.
void MouseClick::replicateClick(int eventIndex, const core::IEntity* entity)
{
    auto* world = Game::world();
    auto peers = world ? world->multiplayer : nullptr;
    if (!networkEnabled || !peers) return;
    const bool globalClick = entity == nullptr;
    const int entityId = entity ? entity->get_id() : 0;
    QLOG("replicate CLICK type:", eventIndex, " global:", globalClick, " target:", entityId);
    auto& ids = peers->objectIds();
    auto msg = server::PeerMsg::create(server::PeerMsg::MOUSE_CLICK, server::CurrentLevel::id().value_or(0), ids);
    // The click is serialized on its own and carried as the data of the outer message, both using
    // the session's object ids.
    msg.data = platform::serial::Serializer(ids).serialize(
        server::PeerMsgMouse::create(eventIndex, globalClick, entityId, ids));
    peers->broadcast(msg, server::PeerMsg::deliveryFlag(server::PeerMsg::MOUSE_CLICK));
}

// Handles one entity per call, by three routes: a peer's click for a remote pawn, the shared last
// event in global mode, or the event stored for this entity.
void MouseClick::trigger(const EntityPtr& entity, double time)
{
    if (!Node::get_active() && pendingNetClicks() <= 0) return;
    // A pawn steered by another player reacts only to that player's clicks, which come through the
    // multiplayer session; a click stays stored until the pawn it was aimed at is polled.
    if (isRemotePawnOf(*entity)) {
        // While a local click is active on this node, the peer's click stays in the registry for a
        // later poll.
        if (Node::get_active() || pendingNetClicks() <= 0) return;
        auto& registry = util::NetworkRegistry::get_instance();
        const std::string peer = entity->peerController.value_or("");
        auto click = registry.netMouseClicks.find(peer);
        if (click == registry.netMouseClicks.end() || click->second.entityId != entity->get_id()) return;
        // Read before takeNetClick takes this peer's click, after which the iterator should not be
        // relied on.
        const int index = click->second.event;
        registry.takeNetClick(peer);
        QLOG("fire remote mouse event ", index, " of ", peer, " for entity:", entity->toString());
        evaluate(entity, 1, index);
        return;
    }
    if (!Node::get_active()) return;
    if (global) {
        // A global event is not used up by the first entity, so others of the class can fire on it
        // too; its age ends it instead. Stored at frame 100, it still fires at 101, and at 102 the
        // node turns inactive.
        if (lastEventFrame + 1 < Game::frame()) {
            set_active(false);
            return;
        }
        QLOG("fire global mouse event '", lastGlobalEvent, "' for ", entity->toString());
        evaluate(entity, 1, clickIndex(lastGlobalEvent));
        return;
    }
    auto* stored = mouseEvents.find(entity);
    // The node stays active here, because the event that woke it may belong to another entity.
    if (!stored) {
        QLOG("no mouse event found for id:", entity->get_id());
        return;
    }
    // Copied because the pointer leads into the table entry erased next.
    const std::string type = *stored;
    mouseEvents.erase(entity);
    QLOG("fire mouse event type:", type, " for entity:", entity->toString(), " (id:", entity->get_id(), ")");
    // Event and flag are cleared before sending, so a flow that comes back here does not fire the
    // same click twice, and an event stored during the flow keeps the node active.
    set_active(false);
    evaluate(entity, 1, clickIndex(type));
}

// Here inputIndex carries the output to fire, not an input: trigger passes 1 for a release, which
// goes out on "up".
void MouseClick::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    evaluateOutputs(entity, value, inputIndex);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> MouseClick::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<MouseClick>::create(*this, "triggers-mouse-click");
}

} // namespace logic::triggers
