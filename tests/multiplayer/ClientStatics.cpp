/*
 * Hands each static to ClientContext together with a function that makes the value a new client
 * starts from. A static that can be reached by reference goes through bind; one that sits behind
 * accessors goes through bindExchange, whose first function installs a value and returns the one
 * it replaced. Per-client state that is not bound here stays common to all clients in the process.
 */
#include "ClientStatics.h"

#include "app/Builder.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "game/IWorld.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/LiveMode.h"
#include "logic/Node.h"
#include "logic/triggers/MouseClick.h"
#include "model/User.h"
#include "platform/net/ExternalInterface.h"
#include "platform/serial/ObjectIds.h"
#include "ui/KeyHandler.h"
#include "util/ClientContext.h"
#include "util/NetworkDebugDraw.h"
#include "util/NetworkRegistry.h"
#include "util/UUID.h"

#include <memory>

namespace nettest {

namespace {

// The one world is kept in a private static of game::World, which the program never replaces. A class template
// explicitly instantiated with that member's address may name it; the friend function hands the slot out, so
// the tests can give each client its own world without a second way into World for the program.
template <std::shared_ptr<game::World>* Slot> struct OneWorldSlot {
    // Instantiating the template defines this friend as a function of the enclosing namespace. It
    // takes no template argument of its own, so a second instantiation with another slot would
    // define it twice.
    friend std::shared_ptr<game::World>& oneWorldSlot() { return *Slot; }
};
// A friend defined inside a class is not found by ordinary lookup until it is also declared in the
// namespace, so the call below needs this declaration.
std::shared_ptr<game::World>& oneWorldSlot();
template struct OneWorldSlot<&game::World::_instance>;

} // namespace

void bindClientStatics()
{
    // Makes repeated calls harmless, so each fixture may call this without binding a static twice.
    static bool bound = false;
    if (bound) return;
    bound = true;
    using util::ClientContext;
    using WorldPtr = std::shared_ptr<game::World>;
    ClientContext::bind(oneWorldSlot(), [] { return WorldPtr(); });
    ClientContext::bindExchange<game::IWorld*>(
        [](game::IWorld* next) {
            // The old pointer has to be read before set_current overwrites it, because it is the
            // value handed back.
            auto* was = game::IWorld::get_current();
            game::IWorld::set_current(next);
            // The cast in the next function makes it return a game::IWorld* and not a
            // std::nullptr_t.
            return was;
        },
        [] { return static_cast<game::IWorld*>(nullptr); });
    ClientContext::bind(game::World::frame, [] { return 0; });
    ClientContext::bind(game::World::restClient, [] { return server::RESTClientPtr(); });
    ClientContext::bind(game::World::pngClient, [] { return server::RESTClientPtr(); });
    ClientContext::bind(game::Level::globals, [] { return game::Level::Globals(); });
    ClientContext::bind(logic::Node::resetOnToggleMode, [] { return decltype(logic::Node::resetOnToggleMode)(); });
    // Both lists hold raw pointers to nodes and links of one client's world; shared between
    // clients, they would mix objects from different worlds.
    ClientContext::bind(logic::LiveMode::liveNodes, [] { return std::vector<logic::Node*>(); });
    ClientContext::bind(logic::LiveMode::liveLinks, [] { return std::vector<logic::Link*>(); });
    // The two name counters are bound without a starting function, so their first value is left to
    // bind.
    ClientContext::bind(core::Entity::nameCount);
    ClientContext::bind(core::EntityClass::nameCount);
    ClientContext::bind(app::Builder::mode, [] { return int(app::Builder::PLAY_MODE); });
    ClientContext::bind(model::User::id, [] { return 0; });
    ClientContext::bind(util::UUID::id, [] { return -1; });
    ClientContext::bind(platform::serial::ObjectIds::shared(), [] { return platform::serial::ObjectIds(); });
    using RegistryPtr = std::unique_ptr<util::NetworkRegistry>;
    // A unique_ptr has a single owner, so the registry is moved in and the former one moved out. A
    // new client gets a real registry, while its overlay below starts as null.
    ClientContext::bindExchange<RegistryPtr>(
        [](RegistryPtr next) { return util::NetworkRegistry::swapInstance(std::move(next)); },
        [] { return std::make_unique<util::NetworkRegistry>(); });
    using OverlayPtr = std::shared_ptr<util::NetworkDebugDraw>;
    ClientContext::bindExchange<OverlayPtr>(
        [](OverlayPtr next) { return util::NetworkDebugDraw::exchangeInstance(std::move(next)); },
        [] { return OverlayPtr(); });
    using platform::net::ExternalInterface;
    ClientContext::bindExchange<ExternalInterface::Bridge>(
        [](ExternalInterface::Bridge next) { return ExternalInterface::exchangeBridge(std::move(next)); },
        [] { return ExternalInterface::Bridge(); });
    ClientContext::bind(ui::KeyHandler::localHandlers, [] { return ui::KeyHandler::HandlerMap(); });
    ClientContext::bind(ui::KeyHandler::networkedHandlers, [] { return ui::KeyHandler::HandlerMap(); });
    ClientContext::bind(ui::KeyHandler::remoteKeyStates, [] { return decltype(ui::KeyHandler::remoteKeyStates)(); });
    ClientContext::bind(ui::KeyHandler::shiftDown, [] { return false; });
    using logic::triggers::MouseClick;
    // These four belong together: the stored clicks, the targets they refer to, and the last event
    // with its frame. Leaving one shared would match one client's clicks with another's targets or
    // frame.
    ClientContext::bind(MouseClick::mouseEvents, [] { return decltype(MouseClick::mouseEvents)(); });
    ClientContext::bind(MouseClick::spriteToEntity, [] { return decltype(MouseClick::spriteToEntity)(); });
    ClientContext::bind(MouseClick::lastGlobalEvent, [] { return std::string(); });
    ClientContext::bind(MouseClick::lastEventFrame, [] { return 0; });
}

} // namespace nettest
