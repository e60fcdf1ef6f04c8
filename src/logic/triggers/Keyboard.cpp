/*
 * Turns key state into "down" and "up" signals for each entity. The dispatcher stores local
 * presses through set_keyDown, while a pawn steered by another player reads its key from that
 * peer's state in the dispatcher. Both routes meet in evaluate, where a table of entities that
 * have had their "down" suppresses repeats and tells when the last one has been released. Only
 * then does the node go inactive or clear its remote flag.
 */
#include "logic/triggers/Keyboard.h"

#include "core/Entity.h"
#include "logic/IBehaviorHost.h"
#include "logic/SavedKey.h"
#include "logic/triggers/KeyboardProperties.h"
#include "ui/KeyHandler.h"
#include "ui/nodeproperties/NodePropertyLayout.h"
#include "util/NetworkDebugDraw.h"

namespace logic::triggers {

namespace {
// A pawn steered by another player: only that player's keys act on it.
bool isRemotePawn(const core::IEntity& entity)
{
    const auto* cls = entity.get_entityClass();
    return cls && cls->get_replicationPolicy() == 2 && !entity.isMine;
}
} // namespace

void Keyboard::construct(IBehaviorHost& host, const Value* data)
{
    states.clear();
    _keyCode = 0;
    ticks = 0;
    name = "Keyboard";
    outputNames = {"down", "up"};
    iconName = "key.png";
    initNode(host, data, 0, 2);
    isTrigger = true;
    networkEnabled = host.get_replicationPolicy() == 2;
    serializable(
        data,
        {SavedKey::integer<Keyboard>(
             "keyCode", [](const Keyboard& n) { return n._keyCode; }, [](Keyboard& n, int v) { n.set_keyCode(v); }),
         SavedKey::boolean<Keyboard>(
             "repeats", [](const Keyboard& n) { return n.repeats; }, [](Keyboard& n, bool v) { n.repeats = v; }),
         SavedKey::integer<Keyboard>(
             "delay", [](const Keyboard& n) { return n.delay; }, [](Keyboard& n, int v) { n.delay = v; })});
    // Has to follow loading, which sets delay. Starting full lets the first press through at once:
    // with delay 3, ticks becomes 4, which exceeds 3, so it fires and drops to 0; the next three
    // runs are held back and the fourth fires.
    ticks = delay;
    set_status(KeyboardProperties::codeToString(_keyCode));
    registerForReset();
}

std::shared_ptr<IKeyboard> Keyboard::selfHandle()
{
    // Shares the node's ownership: the dispatcher's weak handle ends with the node.
    auto self = weak_from_this().lock();
    // Without shared ownership of the node there is no handle, and set_keyCode then registers
    // nothing.
    if (!self) return nullptr;
    return std::shared_ptr<IKeyboard>(self, static_cast<IKeyboard*>(this));
}

int Keyboard::set_keyCode(int code)
{
    // The node is registered under its key code, so it leaves the dispatcher while the old code is
    // still in place.
    ui::KeyHandler::unregister(*this, networkEnabled);
    _keyCode = code;
    if (auto handle = selfHandle()) ui::KeyHandler::register_(handle, networkEnabled);
    set_status(KeyboardProperties::codeToString(code));
    return code;
}

bool Keyboard::set_keyDown(bool down)
{
    _keyDown = down;
    // Active on release too: evaluate returns early for an inactive node and would never send
    // "up".
    set_active(true);
    return down;
}

const core::IEntityClass* Keyboard::get_entityClass() const
{
    return entityClass;
}

void Keyboard::trigger(const EntityPtr& entity, double time)
{
    evaluate(entity, 1);
}

void Keyboard::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    bool keyDown = _keyDown;
    bool isLocal = true;
    ui::RemoteKeyState* state = nullptr;
    if (isRemotePawn(*entity)) {
        if (!remoteActive) return;
        // Without a peer controller, or without an active state for this key, a remote pawn does
        // nothing in this run.
        state = entity->peerController ? ui::KeyHandler::remoteKeyState(*entity->peerController, _keyCode) : nullptr;
        if (!state || !state->active) return;
        keyDown = state->down;
        util::NetworkDebugDraw::get_instance()->eventHandled(*entity->peerController);
        isLocal = false;
    }
    if (isLocal && !Node::get_active()) return;
    if (keyDown) {
        // An entry means this entity has had its "down"; unless repeats is on, a held key stays
        // silent until release erases it.
        if (!repeats && states.contains(entity)) return;
        if (delay > 0) {
            ticks += 1;
            if (ticks > delay)
                ticks = 0;
            else
                return;
        }
        Node::evaluate(entity, value, inputIndex);
        evaluateOutputs(entity, value, 0);
        states.set(entity, true);
        return;
    }
    Node::evaluate(entity, value, inputIndex);
    evaluateOutputs(entity, value, 1);
    ticks = delay;
    states.erase(entity);
    // With entities A and B both down, A's release leaves B's entry, so the node stays active long
    // enough for B to get its "up" as well.
    if (!states.emptyOfLive()) return;
    if (isLocal) {
        set_active(false);
        return;
    }
    // The remote state was looked up before the flow ran; look it up again in case the flow changed the table.
    if (auto* again = ui::KeyHandler::remoteKeyState(*entity->peerController, _keyCode)) again->active = false;
    // Another peer may still have an active state for the same key, so the shared flag is cleared
    // only when none is left.
    if (!ui::KeyHandler::hasActiveKeyState(_keyCode)) remoteActive = false;
}

void Keyboard::reset(bool flag)
{
    // Entities that cannot be reset keep their entry, so a key held across the reset does not send
    // them a second "down" when repeats is off.
    states.eraseIf([](const EntityPtr& e, const bool&) { return e->get_canReset(); });
    Node::reset(flag);
}

void Keyboard::resetEntity(core::IEntity& entity)
{
    // With the entry gone, a key still held sends this entity "down" again even without repeats.
    states.erase(entity);
}

void Keyboard::cleanup()
{
    ui::KeyHandler::unregister(*this, networkEnabled);
    Node::cleanup();
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Keyboard::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Keyboard>::create(*this, "triggers-keyboard");
}

} // namespace logic::triggers
