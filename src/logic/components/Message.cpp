/*
 * Passes an incoming value on to other entities' mailboxes under the node's message name. The
 * target flags are tested in a fixed order, and most of them end the search, so the order decides
 * who receives the value when several are set. Only the id and class targets need a current level
 * with a message registry; the others are reached from the sender directly.
 */
#include "logic/components/Message.h"

#include "core/Entity.h"
#include "game/Level.h"
#include "logic/components/PlayAccess.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"
#include "util/MessageRegistry.h"

namespace logic::components {

void Message::construct(IBehaviorHost& host, const Value* data)
{
    name = "Message";
    iconName = "mail_go.png";
    inputNames = {"send"};
    initNode(host, data, 1, 0);
    serializable(data, {SavedKey::text<Message>(
                            "msg", [](const Message& n) { return std::optional<std::string>(n._msg); },
                            [](Message& n, const std::optional<std::string>& v) { n.set_msg(v); }),
                        SavedKey::integer<Message>(
                            "targetEntityId", [](const Message& n) { return n.targetEntityId; },
                            [](Message& n, int v) { n.targetEntityId = v; }),
                        SavedKey::integer<Message>(
                            "targetClassId", [](const Message& n) { return n.targetClassId; },
                            [](Message& n, int v) { n.targetClassId = v; }),
                        SavedKey::boolean<Message>(
                            "sendToLastContacted", [](const Message& n) { return n.sendToLastContacted; },
                            [](Message& n, bool v) { n.sendToLastContacted = v; }),
                        SavedKey::boolean<Message>(
                            "sendToEntity", [](const Message& n) { return n.sendToEntity; },
                            [](Message& n, bool v) { n.sendToEntity = v; }),
                        SavedKey::boolean<Message>(
                            "sendToSelf", [](const Message& n) { return n.sendToSelf; },
                            [](Message& n, bool v) { n.sendToSelf = v; }),
                        SavedKey::boolean<Message>(
                            "sendToAttached", [](const Message& n) { return n.sendToAttached; },
                            [](Message& n, bool v) { n.sendToAttached = v; })});
    // Shows the name even when it is still the default and no setter ran.
    set_status(_msg);
}

void Message::set_msg(const std::optional<std::string>& value)
{
    // A missing name is stored as an empty one, so _msg always holds a string.
    _msg = value.value_or("");
    set_status(_msg);
}

void Message::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    auto sender = PlayAccess::entity(entity);
    // Every target is found through the sender or sent on its behalf, so an entity of another type
    // sends nothing.
    if (!sender) return;
    // Self comes first and excludes the rest: with sendToSelf and sendToAttached both set, only
    // the sender gets the message.
    if (sendToSelf) {
        QLOG("SEND MESSAGE TO SELF:", sender->toString());
        sender->sendMessage(_msg, value);
        return;
    }
    if (sendToAttached) {
        // The loop goes over a copy, so a change to the sender's attachments during delivery
        // cannot disturb it.
        auto attached = sender->attachments;
        // There is no return after this loop, so attachments are served in addition to a later
        // target. With sendToAttached and sendToEntity set, both the attachments and the entity of
        // targetEntityId are addressed.
        for (const auto& a : attached) a->sendMessage(_msg, value);
    }
    if (sendToLastContacted) {
        // A partner released since the contact counts as no contact.
        auto partner = sender->get_lastCollision();
        if (partner && partner->get_entityClass()) {
            QLOG("[Message (contact)] ", sender->toString(), " send '", _msg, "' to ", partner->toString());
            partner->sendMessage(_msg, value);
        } else {
            QLOG("MISSING: no last collision for message");
        }
        // Ends the search even without a partner; a missing contact does not fall back to the id
        // or class target.
        return;
    }
    auto level = PlayAccess::level();
    util::MessageRegistry* registry = level ? level->get_messageRegistry() : nullptr;
    // Without a world, level or registry the remaining targets cannot be looked up, and the
    // message is dropped without a log line.
    if (!registry) return;
    if (sendToEntity) {
        // The lookup takes the message name as well as the id, and the cast skips a result that is
        // not an entity of the entity package.
        if (auto target = std::dynamic_pointer_cast<core::Entity>(registry->entityByIdForMsg(targetEntityId, _msg)))
            target->sendMessage(_msg, value);
        return;
    }
    // The class target is the default, reached when neither sendToSelf, sendToLastContacted nor
    // sendToEntity is set. It also runs after the attachments were served.
    auto targets = registry->entitiesByClassIdForMsg(targetClassId, _msg);
    if (!targets) return;
    for (const auto& t : *targets)
        if (auto target = std::dynamic_pointer_cast<core::Entity>(t)) target->sendMessage(_msg, value);
}

void Message::dumpState() const
{
    QLOG("[Message] - msg:", _msg, " teid:", targetEntityId, " tcid:", targetClassId, " ste:", sendToEntity,
         " sts:", sendToSelf, " stlc:", sendToLastContacted, " sta:", sendToAttached);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Message::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Message>::create(*this, "components-message");
}

} // namespace logic::components
