/*
 * Supplies the objects that key tests hand to the dispatcher and then inspect. A node made by
 * keyboard() is registered by the test; when a key arrives, the dispatcher calls set_keyDown,
 * which logs the value and then runs the test's optional reaction. Constructing a world makes it
 * the current one, and a recording controller placed in its multiplayer member collects the
 * outgoing events. Nodes and pawns keep plain pointers to their entity class, so the class must
 * outlive them.
 */
#pragma once
// Stand-ins for what the keyboard dispatcher reaches: Keyboard nodes that record the key states they are
// told, entity classes and pawns, a multiplayer controller that records what it sends, and a world holding it.

#include "core/IEntity.h"
#include "core/IEntityClass.h"
#include "game/IWorld.h"
#include "logic/triggers/IKeyboard.h"
#include "server/IMultiplayerController.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace keyfixtures {

class TestClass : public core::IEntityClass {
public:
    TestClass(int id, std::string name) : _id(id), _name(std::move(name)) { }
    int get_id() const override { return _id; }
    core::IEntityClass* get_parent() const override { return nullptr; }
    std::vector<const util::IMailbox*> get_mailboxes() const override { return {}; }
    // No class here inherits from another and get_parent is null, so a node can match a pawn's
    // class by identity or id but not through a base class.
    bool inheritsFrom(int) const override { return false; }
    int get_gameLayer() const override { return 1; }
    int get_cols() const override { return 1; }
    int get_rows() const override { return 1; }
    bool get_moves() const override { return false; }
    bool get_physicsRotEnabled() const override { return false; }
    void updateGeometry() override { }
    std::string toString() const override { return "[EntityClass] " + _name + " id:" + std::to_string(_id); }

private:
    int _id;
    std::string _name;
};

class TestKeyboard : public logic::triggers::IKeyboard {
public:
    // The networked argument sets just the node's own flag. Which table the node enters is decided
    // by the second argument of KeyHandler::register_, and keyboard() below leaves this flag
    // false.
    TestKeyboard(std::string name, int keyCode, const core::IEntityClass* cls = nullptr, bool networked = false)
        : _name(std::move(name)), _keyCode(keyCode), _class(cls)
    {
        networkEnabled = networked;
    }
    int get_keyCode() const override { return _keyCode; }
    void set_keyCode(int code) { _keyCode = code; }
    bool set_keyDown(bool down) override
    {
        // The value is stored before the reaction runs, so a reaction that unregisters or frees
        // nodes cannot lose the record of the key that caused it.
        states.push_back(down);
        if (onKey) onKey(down);
        return down;
    }
    const core::IEntityClass* get_entityClass() const override { return _class; }
    std::string toString() const override { return "[Node:" + _name + "]"; }

    // Every keyDown value the node was told, in order.
    std::vector<bool> states;
    // May stay empty. It is tested before the call because calling an empty std::function throws.
    std::function<void(bool)> onKey;

private:
    std::string _name;
    int _keyCode;
    const core::IEntityClass* _class;
};

// Returns the owning pointer. The dispatcher's tables do not keep a node alive, so the caller must
// hold this for as long as the node should receive keys.
inline std::shared_ptr<TestKeyboard> keyboard(std::string name, int keyCode, const core::IEntityClass* cls = nullptr)
{
    return std::make_shared<TestKeyboard>(std::move(name), keyCode, cls);
}

// Whose pawn it is comes from the inherited isMine and peerController, which a test sets after
// construction.
class TestPawn : public core::IEntity {
public:
    explicit TestPawn(TestClass* cls) : _class(cls) { }
    int get_id() const override { return 3; }
    std::optional<std::string> get_name() const override { return "pawn"; }
    TestClass* get_entityClass() const override { return _class; }
    std::string toString() const override { return "[Entity] pawn"; }
    std::shared_ptr<assets::Image> get_image() const override { return nullptr; }
    core::IEntity* get_attachedTo() const override { return nullptr; }
    core::IParticle* get_particle() const override { return nullptr; }
    math::Vector2D get_origin() override { return displayPos; }
    math::Vector2D get_fastOrigin() override { return displayPos; }
    void preRender() override { }

private:
    TestClass* _class;
};

class RecordingMultiplayer : public server::IMultiplayerController {
public:
    void sendEvent(int event, int value) override { sent.emplace_back(event, value); }
    void disconnect() override { ++disconnects; }
    // Pairs of event and key code in sending order: holding and releasing the left arrow once
    // gives {0, 37}, {1, 37}.
    std::vector<std::pair<int, int>> sent;
    int disconnects = 0;
};

class TestWorld : public game::IWorld {
public:
    // The dispatcher finds the controller through the current world, so a test needs just to
    // construct this object. Until multiplayer is assigned, nothing can be sent.
    TestWorld() { set_current(this); }
    game::ILevel* get_level() const override { return nullptr; }
    int get_viewWidth() const override { return 0; }
    int get_viewHeight() const override { return 0; }
};

} // namespace keyfixtures
