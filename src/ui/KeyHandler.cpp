/*
 * Passes keyboard events from the stage to the registered nodes, the peers and the editor. A key
 * press first reaches the local nodes, then the networked ones; if a networked node was reached,
 * the peers are told once, and the fixed keys come last. Events from peers enter through
 * remoteKeyHandler, which stores a state per player and key and flags the nodes that may read it.
 * The tables are static and shared by all handlers, while the record of keys sent belongs to one
 * handler. A list in a table is never left empty, and one that is being walked is replaced, not
 * changed.
 */
#include "ui/KeyHandler.h"

#include "app/Builder.h"
#include "app/Grid.h"
#include "core/IEntity.h"
#include "core/IEntityClass.h"
#include "game/IWorld.h"
#include "platform/display/Keyboard.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/runtime/Log.h"
#include "platform/text/TextField.h"
#include "server/IMultiplayerController.h"
#include "server/PeerMsgEvent.h"
#include "util/NetworkDebugDraw.h"

#include <algorithm>

namespace ui {

using platform::display::Keyboard;
using platform::events::Event;
using platform::events::KeyboardEvent;

namespace {

// The letters of the Ctrl commands, as display-layer key codes.
constexpr unsigned KEY_D = 68;
constexpr unsigned KEY_E = 69;
constexpr unsigned KEY_N = 78;
constexpr unsigned KEY_S = 83;

std::string classText(const core::IEntityClass* cls)
{
    return cls ? cls->toString() : std::string("null");
}

// Null when there is no current world or it has no multiplayer controller; the callers then send
// nothing. The world keeps ownership, so the pointer is fetched anew for each event.
server::IMultiplayerController* multiplayer()
{
    auto* world = game::IWorld::get_current();
    return world ? world->multiplayer.get() : nullptr;
}

// The list of a key code ready to be changed: a list that a key event is walking is replaced by a copy first.
KeyHandler::HandlerList& changeable(std::shared_ptr<KeyHandler::HandlerList>& list)
{
    // The table's own reference counts as one, so a higher count means a walk holds the list too.
    // Changes must go through the returned reference, since the slot may now point to a new list.
    if (list.use_count() > 1) list = std::make_shared<KeyHandler::HandlerList>(*list);
    return *list;
}

// Drops the nodes that are gone; a list left empty is removed from the table.
void prune(KeyHandler::HandlerMap& map, int keyCode)
{
    auto it = map.find(keyCode);
    if (it == map.end()) return;
    auto& list = changeable(it->second);
    std::erase_if(list, [](const KeyHandler::Handler& h) { return !h.get(); });
    if (list.empty()) map.erase(it);
}

// A text field that only displays text does not count, nor does a missing stage or a focus on some
// other object.
bool isEditableTextFocus(const platform::display::Stage* stage)
{
    auto* field = stage ? dynamic_cast<platform::text::TextField*>(stage->focus()) : nullptr;
    return field && field->type() == platform::text::TextFieldType::INPUT;
}

} // namespace

std::shared_ptr<KeyHandler> KeyHandler::create(platform::display::Stage& stage)
{
    auto handler = std::make_shared<KeyHandler>();
    // Held weakly, so the handler does not keep the stage alive. Once the stage is gone, Backspace
    // finds no focused text field.
    handler->_stage = stage.weak_from_this();
    stage.addEventListener(KeyboardEvent::KEY_DOWN, handler.get(), &KeyHandler::keyDownHandler);
    stage.addEventListener(KeyboardEvent::KEY_UP, handler.get(), &KeyHandler::keyUpHandler);
    return handler;
}

// The result tells the callers whether a live node took the key, which decides if the peers hear
// of it. A list holding only expired nodes gives false.
bool KeyHandler::setKeyDown(HandlerMap& map, int keyCode, bool down, bool logNetworked)
{
    auto it = map.find(keyCode);
    if (it == map.end()) return false;
    const bool logging = logNetworked && down;
    if (logging) QLOG("found networked keyhandler for code:", keyCode);
    // Hold the list for the walk: a node registered or removed by a node's reaction changes a copy.
    const std::shared_ptr<HandlerList> list = it->second;
    bool reached = false;
    bool sawGone = false;
    for (const auto& handler : *list) {
        // Checked at each step and not once before the loop, because the reaction of an earlier
        // node can destroy a later one.
        if (handler.life.expired()) {
            sawGone = true;
            continue;
        }
        if (logging) QLOG("setting networked keydown true:", handler.node->toString());
        handler.node->set_keyDown(down);
        reached = true;
    }
    // Looks the key code up again instead of using the iterator, which is invalid if a reaction
    // erased the entry during the walk.
    if (sawGone) prune(map, keyCode);
    return reached;
}

void KeyHandler::keyDownHandler(KeyboardEvent& event)
{
    const int code = static_cast<int>(event.keyCode());
    setKeyDown(localHandlers, code, true, false);
    const bool networked = setKeyDown(networkedHandlers, code, true, true);
    auto* peers = networked ? multiplayer() : nullptr;
    // A held key can repeat its key-down event; the flag lets only the first one out until the
    // key-up clears it. Holding key 65 through five events sends one KEY_DOWN, though the nodes
    // are set each time.
    if (peers && !_sentRemoteInputs[code]) {
        peers->sendEvent(server::PeerMsgEvent::KEY_DOWN, code);
        _sentRemoteInputs[code] = true;
        QLOG("Sending key down...");
    }
    handleFixedKey(event);
}

void KeyHandler::keyUpHandler(KeyboardEvent& event)
{
    const int code = static_cast<int>(event.keyCode());
    setKeyDown(localHandlers, code, false, false);
    const bool networked = setKeyDown(networkedHandlers, code, false, false);
    auto* peers = networked ? multiplayer() : nullptr;
    auto sent = _sentRemoteInputs.find(code);
    // A KEY_UP goes out only to match a KEY_DOWN sent before, for instance not when the key was
    // already held as the multiplayer game began.
    if (peers && sent != _sentRemoteInputs.end() && sent->second) {
        peers->sendEvent(server::PeerMsgEvent::KEY_UP, code);
        sent->second = false;
    }
    // The counterpart of the set in handleFixedKey.
    if (code == static_cast<int>(Keyboard::SHIFT)) shiftDown = false;
}

// Backspace, Shift and Escape act with or without Ctrl and return from the switch; the letters
// below it count only with Ctrl held.
void KeyHandler::handleFixedKey(const KeyboardEvent& event)
{
    const unsigned code = event.keyCode();
    switch (code) {
    case Keyboard::BACKSPACE: {
        QLOG("delete key pressed");
        // A Backspace typed into a text field edits the text, not the level.
        auto stage = std::static_pointer_cast<platform::display::Stage>(_stage.lock());
        if (!isEditableTextFocus(stage.get()) && app::Grid::instance) app::Grid::instance->deleteSelected();
        return;
    }
    case Keyboard::SHIFT:
        shiftDown = true;
        return;
    case Keyboard::ESCAPE:
        QLOG("escape key pressed");
        // A play-only program handles Escape itself; otherwise the listeners of this handler
        // decide what the mode change does.
        if (app::Builder::playOnly)
            app::Builder::toggleFullscreen();
        else
            dispatchOwn(MODE_CHANGE);
        return;
    default:
        break;
    }
    if (!event.ctrlKey()) return;
    if (code == KEY_S) {
        QLOG("screenshot");
        dispatchOwn(SCREEN_SHOT);
    } else if (code == KEY_D) {
        QLOG("debug mode");
        dispatchOwn(DEBUG_MODE);
    } else if (code == KEY_N) {
        auto& overlay = util::NetworkDebugDraw::get_instance();
        // The overlay is switched by the set_enabled call among the log arguments, so this line
        // does more than log.
        QLOG("net debug mode:", overlay->set_enabled(!overlay->get_enabled()));
    } else if (code == KEY_E) {
        QLOG("ping...");
        dispatchOwn(PING);
    }
}

void KeyHandler::dispatchOwn(const std::string& type)
{
    Event event(type);
    dispatchEvent(event);
}

// The node is filed under the key code it has now, and unregister looks under the code it has
// then. A node that changes its key must therefore be unregistered before the change and
// registered after it.
void KeyHandler::register_(const std::shared_ptr<KeyboardNode>& node, bool networked)
{
    if (!node) {
        QLOG("ERROR: refusing to register a null key handler");
        return;
    }
    const int code = node->get_keyCode();
    // Every Keyboard node read logs this and the unregistering: joined without a stream, which costs more.
    platform::runtime::Log::write(__FILE__, __LINE__,
                                  "register new key handler for:" + std::to_string(code) + " networked:" +
                                      (networked ? "true" : "false") + " ec:" + classText(node->get_entityClass()));
    auto& map = networked ? networkedHandlers : localHandlers;
    // Pruning may erase the whole entry, so the slot is looked up only afterwards and gets a new
    // list if needed.
    prune(map, code);
    auto& slot = map[code];
    if (!slot) slot = std::make_shared<HandlerList>();
    const bool present =
        std::any_of(slot->begin(), slot->end(), [&](const Handler& h) { return h.get() == node.get(); });
    if (present) {
        QLOG("refusing to duplicate key handler");
        return;
    }
    // A node may register while a key event walks this list; the copy keeps that walk's iterators
    // valid. The weak reference leaves the node's lifetime to its owner.
    changeable(slot).push_back({node.get(), node});
}

void KeyHandler::unregister(const KeyboardNode& node, bool networked)
{
    const int code = node.get_keyCode();
    platform::runtime::Log::write(__FILE__, __LINE__,
                                  "attempt unregister old key handler for '" + std::to_string(code) +
                                      "' networked:" + (networked ? "true" : "false"));
    auto& map = networked ? networkedHandlers : localHandlers;
    // Leaves only live nodes, so the list found below has at least one entry and both front() and
    // the toString call on each handler are valid.
    prune(map, code);
    auto it = map.find(code);
    if (it == map.end()) {
        platform::runtime::Log::write(__FILE__, __LINE__, "... no handlers found");
        return;
    }
    const HandlerList old = *it->second;
    if (old.size() < 2) {
        // Only the node asked for is taken away: a list holding one other node keeps it.
        if (old.front().get() == &node) {
            QLOG("wipe single existing hander:", code);
            map.erase(it);
        } else {
            QLOG("Error: unable to find & remove handler");
        }
        return;
    }
    // Rebuilt in registration order: removing B from A, B, C leaves A, C. If the node is not
    // found, the new list equals the old one.
    HandlerList kept;
    bool found = false;
    for (const auto& handler : old) {
        if (handler.get() == &node) {
            QLOG("removal succeeded, had keyCode:", code);
            found = true;
            continue;
        }
        QLOG("reinsert handler:", handler.get()->toString());
        kept.push_back(handler);
    }
    if (!found) QLOG("Error: unable to find & remove handler");
    // A fresh list: a walk still holding the old one is not disturbed.
    it->second = std::make_shared<HandlerList>(std::move(kept));
}

void KeyHandler::remoteKeyHandler(const std::string& peerId, int keyCode, bool down)
{
    // A new event overwrites the last one for that key and is marked active again, for a release
    // as well as a press. It is stored even when no node listens to the key yet.
    remoteKeyStates[peerId][keyCode] = RemoteKeyState{true, down};
    auto it = networkedHandlers.find(keyCode);
    if (it != networkedHandlers.end()) {
        const std::shared_ptr<HandlerList> list = it->second;
        for (const auto& handler : *list) {
            auto* node = handler.get();
            if (!node) continue;
            QLOG("SET REMOTE ACTIVE:", node->toString());
            node->remoteActive = true;
        }
    }
    QLOG("remote keypress handled");
}

// Uses find, so asking for an unknown player or key adds no entry. The pointer stays valid until
// that state is erased by one of the clearing methods or resetAll.
RemoteKeyState* KeyHandler::remoteKeyState(const std::string& peerId, int keyCode)
{
    auto peer = remoteKeyStates.find(peerId);
    if (peer == remoteKeyStates.end()) return nullptr;
    auto state = peer->second.find(keyCode);
    return state == peer->second.end() ? nullptr : &state->second;
}

bool KeyHandler::hasActiveKeyState(int keyCode)
{
    for (const auto& [peer, states] : remoteKeyStates) {
        auto state = states.find(keyCode);
        if (state != states.end() && state->second.active) return true;
    }
    return false;
}

// The result tells whether the player has an entry, not whether the key code was in it.
bool KeyHandler::clearKeyState(const std::string& peerId, int keyCode)
{
    auto peer = remoteKeyStates.find(peerId);
    if (peer == remoteKeyStates.end()) return false;
    peer->second.erase(keyCode);
    return true;
}

bool KeyHandler::clearKeyStatesForPawn(const core::IEntity& pawn)
{
    // A pawn without a peer controller is treated like a player with no stored states.
    auto peer = pawn.peerController ? remoteKeyStates.find(*pawn.peerController) : remoteKeyStates.end();
    if (peer == remoteKeyStates.end()) {
        if (pawn.isMine) QLOG("removed pawn is mine, clean up local keyhandler");
        return false;
    }
    // Only nodes of the pawn's own class have their flag lowered, and only for key codes this
    // player has sent.
    const core::IEntityClass* cls = pawn.get_entityClass();
    for (const auto& [code, state] : peer->second) {
        auto it = networkedHandlers.find(code);
        if (it == networkedHandlers.end()) continue;
        // The nodes stay registered: this computer's own pawn of the same class runs the same graph.
        for (const auto& handler : *it->second) {
            auto* node = handler.get();
            if (!node || node->get_entityClass() != cls) continue;
            QLOG("FOUND REMOTE ACTIVE TO CLEAR:", node->toString());
            node->remoteActive = false;
        }
    }
    // Erased last, because the loop above walks the states inside this entry.
    remoteKeyStates.erase(peer);
    return true;
}

// Clears the static state only; a handler's own record of sent keys is not touched.
void KeyHandler::resetAll()
{
    localHandlers.clear();
    networkedHandlers.clear();
    remoteKeyStates.clear();
    shiftDown = false;
}

} // namespace ui
