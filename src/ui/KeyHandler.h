#pragma once
// The program's one keyboard dispatcher. It tells the behaviour graphs' Keyboard trigger nodes registered for
// a key code that the key went down or up, shares networked keys with the other players of a multiplayer game
// and keeps the key states that come from them, and answers the editor's fixed keys (Backspace, Shift,
// Escape, Ctrl+S/D/N/E), some of them as events on itself. The application controller makes one at the first
// game load and keeps it; the handler tables are static and live for the whole run.

#include "logic/triggers/IKeyboard.h"
#include "platform/events/EventDispatcher.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IEntity;
}
namespace platform::display {
class Stage;
}
namespace platform::events {
class KeyboardEvent;
}

namespace ui {

// The last key event a remote player sent for one key code.
struct RemoteKeyState {
    // Arrived and not yet consumed by a node; always stored as true.
    bool active = true;
    bool down = false;
};

class KeyHandler : public platform::events::EventDispatcher {
public:
    inline static const std::string MODE_CHANGE = "modeChange";
    inline static const std::string SCREEN_SHOT = "screenShot";
    inline static const std::string DEBUG_MODE = "debugMode";
    inline static const std::string PING = "ping";

    using KeyboardNode = logic::triggers::IKeyboard;

    // One registered node, held weakly: a node that is gone is skipped and dropped, never called.
    struct Handler {
        KeyboardNode* node = nullptr;
        std::weak_ptr<KeyboardNode> life;
        KeyboardNode* get() const { return life.expired() ? nullptr : node; }
    };
    using HandlerList = std::vector<Handler>;
    // Key code to its nodes in registration order. A list being walked by a key event is shared with the
    // walk; a change made meanwhile replaces it by a changed copy, so the walk goes on over the old one.
    using HandlerMap = std::map<int, std::shared_ptr<HandlerList>>;

    // Nodes that react to this computer's keys only, and nodes whose presses are shared with the peers.
    static inline HandlerMap localHandlers;
    static inline HandlerMap networkedHandlers;
    // Per remote player (peer id) and key code, the last key state received.
    static inline std::map<std::string, std::map<int, RemoteKeyState>> remoteKeyStates;
    // True while a Shift key is held.
    static inline bool shiftDown = false;

    // Listens to the stage's "keyDown" and "keyUp" for as long as the handler lives.
    static std::shared_ptr<KeyHandler> create(platform::display::Stage& stage);

    // The handler's own record of networked key-downs sent to the peers and not yet released.
    const std::map<int, bool>& sentRemoteInputs() const { return _sentRemoteInputs; }

    void keyDownHandler(platform::events::KeyboardEvent& event);
    void keyUpHandler(platform::events::KeyboardEvent& event);

    // Adds the node under its current key code to the networked or the local table, once. ("register" is
    // a C++ keyword, hence the underscore.)
    static void register_(const std::shared_ptr<KeyboardNode>& node, bool networked);
    // Removes the node from the list of its current key code in the chosen table; other nodes stay in order.
    static void unregister(const KeyboardNode& node, bool networked);

    // A remote player's key event: stored for the nodes to read, and their remoteActive flags raised.
    static void remoteKeyHandler(const std::string& peerId, int keyCode, bool down);
    // That player's state for the key code (changeable in place), or null.
    static RemoteKeyState* remoteKeyState(const std::string& peerId, int keyCode);
    static bool hasActiveKeyState(int keyCode);
    // Removes one state; true when the player had any states.
    static bool clearKeyState(const std::string& peerId, int keyCode);
    // Forgets the states of the player who steered the pawn; true when there were some.
    static bool clearKeyStatesForPawn(const core::IEntity& pawn);

    // Forgets every registration and remote state (between test cases).
    static void resetAll();

private:
    // Sets keyDown on every live node of the code's list; returns whether any node was reached.
    static bool setKeyDown(HandlerMap& map, int keyCode, bool down, bool logNetworked);
    void handleFixedKey(const platform::events::KeyboardEvent& event);
    void dispatchOwn(const std::string& type);

    std::map<int, bool> _sentRemoteInputs;
    std::weak_ptr<platform::events::EventDispatcher> _stage;
};

} // namespace ui
