/*
 * Counts players from the multiplayer controller's peer lists and sends the count as a trigger.
 * construct waits for the controller's "complete" event, which leads to initialize, and that
 * subscribes to the peer events. Each peer event stores a new count and marks the node active;
 * trigger later sends the stored count, and evaluate clears the mark. Several changes before one
 * trigger thus yield a single signal with the latest count.
 */
#include "logic/multiplayer/PlayerCount.h"

#include "core/IEntity.h"
#include "events/RtcEvent.h"
#include "game/IWorld.h"
#include "platform/runtime/Log.h"
#include "server/MultiplayerController.h"
#include "server/PeerController.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::multiplayer {

namespace {

// Null when there is no current world or its multiplayer object is of another kind, so callers
// must check. It is looked up anew each time rather than kept in the node.
std::shared_ptr<server::MultiplayerController> countedController()
{
    auto* world = game::IWorld::get_current();
    return world ? std::dynamic_pointer_cast<server::MultiplayerController>(world->multiplayer) : nullptr;
}

} // namespace

void PlayerCount::construct(IBehaviorHost& host, const Value* data)
{
    name = "Player Count";
    outputNames = {"count"};
    iconName = "users_3.png";
    isTrigger = true;
    initNode(host, data, 0, 1);
    isTrigger = true;
    serializable(data, {SavedKey::boolean<PlayerCount>(
                           "levelOnly", [](const PlayerCount& n) { return n.levelOnly; },
                           [](PlayerCount& n, bool v) { n.levelOnly = v; })});
    if (auto mpc = countedController()) {
        // The listener holds the node weakly, so a subscription alone does not keep it alive; once
        // the node is gone the handler does nothing.
        std::weak_ptr<Node> weak = weak_from_this();
        _complete = mpc->addEventListener("complete", [weak](platform::events::Event& e) {
            if (auto self = std::dynamic_pointer_cast<PlayerCount>(weak.lock())) self->initialize(e);
        });
    }
}

void PlayerCount::initialize(platform::events::Event& event)
{
    // The wait is over after the first "complete", so this listener is dropped before anything
    // else.
    _complete.disconnect();
    QLOG("initialize playercount node");
    if (initialized) return;
    auto mpc = countedController();
    if (!mpc || !mpc->peerController) return;
    std::weak_ptr<Node> weak = weak_from_this();
    auto handler = [weak](platform::events::Event& e) {
        if (auto self = std::dynamic_pointer_cast<PlayerCount>(weak.lock())) self->handlePeerUpdate(e);
    };
    // Level events come from the controller itself, whole-game events from its peer controller;
    // one handler serves both kinds.
    if (levelOnly) {
        _peerEvents.push_back(mpc->addEventListener(events::RtcEvent::PEER_JOINED_LEVEL, handler));
        _peerEvents.push_back(mpc->addEventListener(events::RtcEvent::PEER_LEFT_LEVEL, handler));
    } else {
        _peerEvents.push_back(mpc->peerController->addEventListener(events::RtcEvent::P2P_CONNECT, handler));
        _peerEvents.push_back(mpc->peerController->addEventListener(events::RtcEvent::P2P_DISCONNECT, handler));
    }
    initialized = true;
    QLOG("playercount node initialized");
}

void PlayerCount::handlePeerUpdate(platform::events::Event& event)
{
    auto mpc = countedController();
    if (!mpc) return;
    if (levelOnly) {
        // "peerLeftLevel" comes while the leaving peer is still listed.
        int present = static_cast<int>(mpc->levelPeers.size());
        // The local player is not in the list, hence the 1 added below. With 3 peers listed, a
        // join gives 1 + 3 = 4, while a leave gives 1 + 2 = 3.
        if (event.type() == events::RtcEvent::PEER_LEFT_LEVEL) present -= 1;
        playerCount = 1 + present;
    } else {
        playerCount = (mpc->peerController ? static_cast<int>(mpc->peerController->p2pPeers.size()) : 0) + 1;
    }
    QLOG("new playercount found:", playerCount);
    set_active(true);
}

void PlayerCount::trigger(const EntityPtr& entity, double time)
{
    evaluate(entity, playerCount, 0);
}

void PlayerCount::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    QLOG("[PlayerCount Eval] - value:", value, " entity:", entity ? entity->toString() : std::string("null"));
    // The input index doubles as the output index; trigger passes 0, which is "count".
    evaluateOutputs(entity, value, inputIndex);
    set_active(false);
}

void PlayerCount::cleanup()
{
    // Cleanup can come before or after "complete", so both the waiting listener and the peer
    // listeners are disconnected.
    _complete.disconnect();
    for (auto& c : _peerEvents) c.disconnect();
    _peerEvents.clear();
    Node::cleanup();
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> PlayerCount::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<PlayerCount>::create(*this, "multiplayer-players");
}

} // namespace logic::multiplayer
