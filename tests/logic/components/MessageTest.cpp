/*
 * Follows a named value from a Message node into the mailbox map of each receiver and out again
 * through the receiver's Mailbox node, which fires it into a Probe. The map has one value per
 * name, so a second send before the pick-up replaces the first. Tests about targets read the map
 * straight after the send, with no frame in between. Tests about timing run frames and compare
 * what the Probes recorded, including the entity and the frame.
 */
#include "logic/components/Message.h"

#include "logic/components/Mailbox.h"
#include "logic/components/PlayFixture.h"
#include "util/UUID.h"

// Messages between entities: who receives a message under each choice of targets, and when each receiver's
// Mailbox picks it up.

using namespace playtest;

namespace {

constexpr int SENDER = 1;
constexpr int LISTENER = 2;
constexpr int OTHER = 3;

class Messages : public PlayTest {
protected:
    // A class that does nothing but listen: what its Mailbox takes under msg is recorded by Probe
    // "got".
    static ClassSpec listener(int id, const std::string& name, const std::string& msg)
    {
        return {id, name,
                graph(Value::array({node("logic.components.Mailbox", "box", {{"msg", msg}}),
                                    node("test.Probe", "got", {{"tag", "got"}})}),
                      Value::array({link("box", 0, "got", 0)}))};
    }
    // The names whose messages wait in the entity's mailbox, with their values.
    static std::map<std::string, int> waiting(const core::Entity& e) { return {e.mailbox.begin(), e.mailbox.end()}; }
};

} // namespace

// Sending to oneself shuts out every other choice. Attached entities and the last contact can both
// receive one message, and the last contact goes before a single chosen entity.
TEST_F(Messages, TargetsFollowTheirPrecedence)
{
    // Only the name is stored here; each row below sets the targets on the live node.
    Value senderGraph = graph(Value::array({node("logic.components.Message", "n", {{"msg", "hi"}})}));
    play({{SENDER, "Sender", senderGraph}, listener(LISTENER, "Listener", "hi"), listener(OTHER, "Other", "other")},
         {{31, "Only", {{101, SENDER, 1, 1}, {102, LISTENER, 3, 1}, {103, LISTENER, 5, 1}, {104, OTHER, 7, 1}}}});
    auto sender = entity(101);
    auto l1 = entity(102), l2 = entity(103), other = entity(104);
    // A companion of the listener class, carried by the sender.
    auto companion = cls(LISTENER)->createEntity(40, 40, true);
    // The test never inserts this companion into the level, yet the row that targets a class
    // expects it among the receivers.
    companion->set_id(util::UUID::nextTransientId());
    companion->attachedTo = sender;
    sender->attach(companion);
    auto message = nodeOf<logic::components::Message>(SENDER, "n");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->get_status(), "hi");

    struct Case {
        const char* title;
        Value settings;
        bool collided;
        std::vector<std::shared_ptr<core::Entity>> receivers;
        const char* logged;
    };
    // The sender's class has no Mailbox, so the first row also shows that a message to oneself
    // needs no listener. The rows aimed at 104 and at OTHER show that sending to an entity or to a
    // class does, since that class listens only for "other".
    const std::vector<Case> cases = {
        {"self alone, whatever else is chosen",
         {{"sendToSelf", true}, {"sendToEntity", true}, {"targetEntityId", 102}, {"sendToAttached", true}},
         true,
         {sender},
         "SEND MESSAGE TO SELF:"},
        {"attached and the last contact",
         {{"sendToAttached", true}, {"sendToLastContacted", true}},
         true,
         {companion, l2},
         "[Message (contact)] "},
        {"attached, never collided",
         {{"sendToAttached", true}, {"sendToLastContacted", true}},
         false,
         {companion},
         "MISSING: no last collision for message"},
        {"last contact before one entity",
         {{"sendToLastContacted", true}, {"sendToEntity", true}, {"targetEntityId", 102}},
         true,
         {l2},
         nullptr},
        {"one entity", {{"sendToEntity", true}, {"targetEntityId", 102}}, false, {l1}, nullptr},
        {"an entity that does not listen for the name",
         {{"sendToEntity", true}, {"targetEntityId", 104}},
         false,
         {},
         nullptr},
        {"a class: every listed entity, companion included",
         {{"targetClassId", LISTENER}},
         false,
         {l1, l2, companion},
         nullptr},
        {"a class that does not listen for the name", {{"targetClassId", OTHER}}, false, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // No frame runs to collect the mail, so a 42 left from the row before would pass for a
        // delivery.
        for (const auto& e : {sender, l1, l2, other, companion}) e->mailbox.clear();
        // All rows share one node, so each choice is switched off before the row's own settings go
        // in.
        message->sendToSelf = message->sendToAttached = message->sendToLastContacted = message->sendToEntity = false;
        message->targetEntityId = message->targetClassId = 0;
        // A flag is switched on by its key being present and its stored value is not read; only
        // the two ids take their value from the row.
        for (const auto& [k, v] : c.settings.items()) {
            if (k == "targetEntityId")
                message->targetEntityId = v.get<int>();
            else if (k == "targetClassId")
                message->targetClassId = v.get<int>();
            else if (k == "sendToSelf")
                message->sendToSelf = true;
            else if (k == "sendToAttached")
                message->sendToAttached = true;
            else if (k == "sendToLastContacted")
                message->sendToLastContacted = true;
            else if (k == "sendToEntity")
                message->sendToEntity = true;
        }
        // The contact is always the second listener, 103, while the chosen entity is 102, so the
        // receiver shows which of the two settings won.
        sender->lastCollision.reset();
        if (c.collided) sender->lastCollision = l2;
        // A new capture for each row, so text logged by an earlier row cannot satisfy this one.
        testsupport::LogCapture log;
        message->evaluate(sender, 42, 0);
        for (const auto& e : {sender, l1, l2, other, companion}) {
            // Every entity is checked, not just the receivers: one that should get nothing must
            // have an empty map. For the class row that means 42 under "hi" for three entities and
            // nothing for the sender and 104.
            bool expected = std::find(c.receivers.begin(), c.receivers.end(), e) != c.receivers.end();
            std::map<std::string, int> want;
            if (expected) want["hi"] = 42;
            EXPECT_EQ(waiting(*e), want) << e->toString();
        }
        // A null text means that the row makes no claim about the log.
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
    }
}

// The contact is lost in two steps: first the partner is cleaned up while the test still holds it,
// then the test lets go of it too. Both sends must end in the same log line.
TEST_F(Messages, APartnerReleasedSinceTheContactIsNoPartner)
{
    Value senderGraph =
        graph(Value::array({node("logic.components.Message", "n", {{"msg", "hi"}, {"sendToLastContacted", true}})}));
    play({{SENDER, "Sender", senderGraph}, listener(LISTENER, "Listener", "hi")},
         {{31, "Only", {{101, SENDER, 1, 1}}}});
    auto sender = entity(101);
    auto partner = cls(LISTENER)->createEntity(100, 100, false);
    partner->set_id(util::UUID::nextTransientId());
    sender->lastCollision = partner;
    // After this the object still exists, so a check for a null pointer alone would take it for a
    // valid partner.
    partner->cleanup();
    testsupport::LogCapture log;
    nodeOf<logic::components::Message>(SENDER, "n")->evaluate(sender, 1, 0);
    EXPECT_TRUE(log.hasMessage("MISSING: no last collision for message"));
    EXPECT_TRUE(partner->mailbox.empty());
    // Drops the test's own pointer; the second send logs the line again, which brings the count to
    // 2.
    partner.reset();
    nodeOf<logic::components::Message>(SENDER, "n")->evaluate(sender, 1, 0);
    EXPECT_EQ(log.count("MISSING: no last collision for message"), 2u);
}

TEST_F(Messages, EachListenerPicksUpInItsOwnPassOnceAndTheLastValueWins)
{
    Value senderGraph =
        graph(Value::array({node("logic.components.Message", "n", {{"msg", "hi"}, {"targetClassId", LISTENER}})}));
    play({{SENDER, "Sender", senderGraph}, listener(LISTENER, "Listener", "hi")},
         {{31, "Only", {{101, SENDER, 1, 1}, {102, LISTENER, 3, 1}, {103, LISTENER, 5, 1}, {104, LISTENER, 7, 1}}}});
    auto send = nodeOf<logic::components::Message>(SENDER, "n");
    send->evaluate(entity(101), 1, 0);
    // Sent before any frame, so the 2 overwrites the 1 in all three mailboxes and nobody sees the
    // 1.
    send->evaluate(entity(101), 2, 0);
    frames(1);
    std::vector<std::pair<int, int>> got;
    for (const auto& s : seenBy("got")) got.push_back({s.entity, s.value});
    // Each listener gets its own copy, so 102 taking the message does not keep it from 103 and
    // 104. The order is that of the level's list.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{102, 2}, {103, 2}, {104, 2}}));
    // Nothing is sent during these frames, so a fourth entry could only come from mail that stayed
    // behind after the pick-up.
    frames(2);
    EXPECT_EQ(seenBy("got").size(), 3u) << "a message is taken once";
}

TEST_F(Messages, PickUpWaitsForTheReceiversPassInThinkOrder)
{
    // Each sender sends once, in its first frame; the receiver's pass comes after the sender's in the frame
    // when the receiver thinks later, and in the next frame when it thinks earlier. A message to oneself is
    // picked up in the sender's own pass.
    struct Case {
        const char* title;
        bool senderFirst;
        bool toSelf;
        int delay;
    };
    const Case cases[] = {
        {"receiver thinks after the sender", true, false, 0},
        {"receiver thinks before the sender", false, false, 1},
        {"to itself", true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Value keys = {{"msg", "hi"}};
        if (c.toSelf)
            keys["sendToSelf"] = true;
        else
            keys["targetClassId"] = LISTENER;
        // Tick feeds both the Message and Probe "sent", so the Probe notes the frame of the
        // sending. The sender has a Mailbox too, which matters only when it writes to itself; in
        // the other rows the message goes to LISTENER alone.
        Value senderGraph = graph(
            Value::array({node("test.Tick", "t", {{"value", 5}, {"count", 1}}),
                          node("logic.components.Message", "n", keys), node("test.Probe", "sent", {{"tag", "sent"}}),
                          node("logic.components.Mailbox", "box", {{"msg", "hi"}}),
                          node("test.Probe", "got", {{"tag", "got"}})}),
            Value::array({link("t", 0, "n", 0), link("t", 0, "sent", 0), link("box", 0, "got", 0)}));
        std::vector<EntitySpec> order = {{101, SENDER, 1, 1}, {102, LISTENER, 3, 1}};
        // The order of the list is the order of thinking, so the swap lets 102 run before the
        // sender.
        if (!c.senderFirst) std::swap(order[0], order[1]);
        play({{SENDER, "Sender", senderGraph}, listener(LISTENER, "Listener", "hi")}, {{31, "Only", order}});
        // Three frames cover the longest delay expected and leave time for an unwanted second
        // delivery to show up.
        frames(3);
        auto sent = seenBy("sent");
        auto got = seenBy("got");
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].entity, c.toSelf ? 101 : 102);
        EXPECT_EQ(got[0].value, 5);
        // When the receiver thinks first, it finds its mailbox empty in the frame of the sending
        // and takes the 5 one frame later, a difference of 1. In the other rows the pick-up
        // follows within the same frame.
        EXPECT_EQ(got[0].frame - sent[0].frame, c.delay);
        // The rows need different levels, and without a rebuild the Probe records of one row would
        // be counted in the next.
        TearDown();
        SetUp();
    }
}

TEST_F(Messages, MailIsDeliveredWhilePausedAndTheFirstOfTwoMailboxesTakesIt)
{
    // Both boxes wait for the same name. Box "a" comes first in the node list and removes the
    // message, so "b" finds nothing.
    Value listenerGraph = graph(Value::array({node("logic.components.Mailbox", "a", {{"msg", "hi"}}),
                                              node("logic.components.Mailbox", "b", {{"msg", "hi"}}),
                                              node("test.Probe", "first", {{"tag", "first"}}),
                                              node("test.Probe", "second", {{"tag", "second"}})}),
                                Value::array({link("a", 0, "first", 0), link("b", 0, "second", 0)}));
    Value senderGraph =
        graph(Value::array({node("logic.components.Message", "n", {{"msg", "hi"}, {"targetClassId", LISTENER}})}));
    play({{SENDER, "Sender", senderGraph}, {LISTENER, "Listener", listenerGraph}},
         {{31, "Only", {{101, SENDER, 1, 1}, {102, LISTENER, 3, 1}}}});
    // Paused before the sends, so the pick-up cannot have happened in a running frame.
    world->pause();
    nodeOf<logic::components::Message>(SENDER, "n")->evaluate(entity(101), 8, 0);
    nodeOf<logic::components::Message>(SENDER, "n")->evaluate(entity(101), 9, 0);
    frames(2);
    EXPECT_TRUE(world->paused);
    // The 8 was replaced by the 9 before the first frame, so a single value arrives.
    EXPECT_EQ(values("first"), std::vector<int>{9});
    EXPECT_TRUE(values("second").empty());
    ASSERT_EQ(cls(LISTENER)->mailboxes.size(), 2u) << "Mailbox nodes are polled as mailboxes";
    EXPECT_TRUE(cls(LISTENER)->triggers.empty());
}

TEST_F(Messages, NamesAreExactAndTheSettingsDumpInOneLine)
{
    Value senderGraph = graph(Value::array({node(
        "logic.components.Message", "n", {{"msg", "Hi"}, {"targetClassId", LISTENER}, {"sendToAttached", true}})}));
    play({{SENDER, "Sender", senderGraph}, listener(LISTENER, "Listener", "hi")},
         {{31, "Only", {{101, SENDER, 1, 1}, {102, LISTENER, 3, 1}}}});
    auto message = nodeOf<logic::components::Message>(SENDER, "n");
    message->evaluate(entity(101), 3, 0);
    // The class matches but the case of the name differs, so nothing is put in the mailbox.
    EXPECT_TRUE(entity(102)->mailbox.empty()) << "\"Hi\" is not \"hi\"";
    testsupport::LogCapture log;
    message->dumpState();
    // Here tcid:2 is the LISTENER class and sta:true the one flag that the keys switch on; the
    // rest show their defaults.
    EXPECT_TRUE(log.hasMessage("[Message] - msg:Hi teid:0 tcid:2 ste:false sts:false stlc:false sta:true"));
    // The settings come back under the same keys they were stored with.
    auto stored = message->data();
    EXPECT_EQ(stored["msg"], "Hi");
    EXPECT_EQ(stored["targetClassId"], LISTENER);
    EXPECT_EQ(stored["sendToAttached"], true);
}
