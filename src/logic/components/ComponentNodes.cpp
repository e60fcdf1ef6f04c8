/*
 * Fills the shared node registry with the component nodes, tying a type id to a class, a palette
 * label and a group. It also gives the level a callback for resetting emitters, so the level code
 * can call it without knowing the Emitter class.
 */
#include "logic/components/ComponentNodes.h"

#include "game/Level.h"
#include "logic/NodeRegistry.h"
#include "logic/components/Ad.h"
#include "logic/components/Attachment.h"
#include "logic/components/Calendar.h"
#include "logic/components/Clock.h"
#include "logic/components/Destroyer.h"
#include "logic/components/Emitter.h"
#include "logic/components/GameCenter.h"
#include "logic/components/Mailbox.h"
#include "logic/components/Message.h"
#include "logic/components/SoundEffect.h"
#include "logic/components/Spawn.h"
#include "logic/components/Spawn2.h"
#include "logic/components/View.h"

namespace logic::components {

void registerComponentNodes()
{
    // Assigned ahead of the early return, so a repeated call sets the callback again even though
    // it registers nothing.
    game::Level::unloadEmitterNodes = [] { Emitter::resetEmitterNodes(); };
    auto& registry = NodeRegistry::instance();
    // One id stands for the whole set: Spawn2 is registered first and the rest follow in the same
    // call, so its presence means the work was done.
    if (registry.has("logic.components.Spawn2")) return;
    const std::string group = "Components";
    registry.registerType<Spawn2>("logic.components.Spawn2", "Spawn", group);
    // The older spawn node is read from stored graphs only: no palette entry.
    registry.registerType<Spawn>("logic.components.Spawn", "", "");
    registry.registerType<Message>("logic.components.Message", "Message", group);
    // Listed under "Triggers", apart from the Message node, which stays in the common group.
    registry.registerType<Mailbox>("logic.components.Mailbox", "Mailbox", "Triggers");
    registry.registerType<Destroyer>("logic.components.Destroyer", "Destroyer", group);
    registry.registerType<Emitter>("logic.components.Emitter", "Emit", group);
    registry.registerType<Attachment>("logic.components.Attachment", "Attacher", group);
    registry.registerType<View>("logic.components.View", "Camera", group);
    registry.registerType<SoundEffect>("logic.components.SoundEffect", "Sound", group);
    registry.registerType<Clock>("logic.components.Clock", "Clock", group);
    registry.registerType<Calendar>("logic.components.Calendar", "Calendar", group);
    const std::string mobile = "Mobile Device";
    registry.registerType<GameCenter>("logic.components.GameCenter", "Leader Board", mobile);
    registry.registerType<Ad>("logic.components.Ad", "Ad", mobile);
}

} // namespace logic::components
