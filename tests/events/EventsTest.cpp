/*
 * Checks that the program's event classes pass their type string, their flags and their own fields
 * on correctly, and that clone() keeps them. The main test is driven by a table: each row holds a
 * factory, the expected values and a comparison of fields, and one loop makes the event, clones it
 * and puts both through the same checks. The other two tests deal with the type strings. One ties
 * the constants to their literal text, and the other sends an event made with a constant through a
 * dispatcher to a listener registered with the literal.
 */
#include "events/AudioEvent.h"
#include "events/BuilderEvent.h"
#include "events/DespawnEvent.h"
#include "events/EntityClassEvent.h"
#include "events/InheritanceEvent.h"
#include "events/ReloadDataEvent.h"
#include "events/RtcEvent.h"
#include "events/SoundSelectEvent.h"
#include "events/SpawnEvent.h"
#include "events/VersionCheckEvent.h"
#include "platform/events/EventDispatcher.h"

#include <gtest/gtest.h>

#include <functional>

using namespace events;
using platform::events::Event;

namespace {

// One row of the table. The event is made by a function and not stored, so that it is constructed
// inside the loop, where a failure carries the name of the row.
struct Case {
    const char* name;
    // The result is a pointer to the base class, so cloning and the checks of type and flags go
    // through the interface that a dispatcher's listeners see.
    std::function<std::shared_ptr<Event>()> make;
    std::string type;
    bool bubbles;
    bool cancelable;
    // Compares the own fields of the made event and of its clone.
    std::function<void(const Event& made, const Event& copy)> sameFields;
};

// The reference returned points into the event passed in and must not outlive it.
template <typename T> const T& as(const Event& e)
{
    auto* typed = dynamic_cast<const T*>(&e);
    EXPECT_NE(typed, nullptr);
    return *typed;
}

} // namespace

TEST(ProgramEvents, ConstructorsSetTypeFlagsAndFieldsAndClonesCopyThem)
{
    // For rows that have no field to compare. The loop calls sameFields for each row, and an empty
    // std::function would throw std::bad_function_call there.
    auto none = [](const Event&, const Event&) {};
    // Omitted flags must both come out false. The despawn row sets just the first flag and the
    // inheritance row just the second, so a constructor that swapped bubbles and cancelable would
    // fail, which a row with both set could not show.
    const Case cases[] = {
        {"version check, flags omitted", [] { return std::make_shared<VersionCheckEvent>(true); },
         "VersionCheckComplete", false, false,
         [](const Event& a, const Event& b) {
             EXPECT_TRUE(as<VersionCheckEvent>(a).needsUpdate);
             EXPECT_TRUE(as<VersionCheckEvent>(b).needsUpdate);
         }},
        {"version check, both flags", [] { return std::make_shared<VersionCheckEvent>(false, true, true); },
         "VersionCheckComplete", true, true,
         [](const Event& a, const Event& b) { EXPECT_FALSE(as<VersionCheckEvent>(b).needsUpdate); }},
        {"spawn without entity", [] { return std::make_shared<SpawnEvent>(nullptr); }, "spawned", false, false,
         [](const Event& a, const Event& b) { EXPECT_EQ(as<SpawnEvent>(b).entity, nullptr); }},
        {"despawn, bubbles", [] { return std::make_shared<DespawnEvent>(nullptr, true); }, "Despawned", true, false,
         none},
        {"inheritance", [] { return std::make_shared<InheritanceEvent>(nullptr, false, true); }, "Update", false, true,
         none},
        {"entity class, any type", [] { return std::make_shared<EntityClassEvent>("anything"); }, "anything", false,
         false, none},
        {"entity class constant", [] { return std::make_shared<EntityClassEvent>(EntityClassEvent::PHYSICS_CHANGED); },
         "physicsChanged", false, false, none},
        {"reload", [] { return std::make_shared<ReloadDataEvent>(ReloadDataEvent::GAME_RELOAD_COMPLETE, true, true); },
         "gameReloadComplete", true, true, none},
        {"rtc keeps its peer", [] { return std::make_shared<RtcEvent>(RtcEvent::PEER_LEFT_LEVEL, "5f3a0c1e9b2d4e77"); },
         "peerLeftLevel", false, false,
         [](const Event& a, const Event& b) { EXPECT_EQ(as<RtcEvent>(b).peer, "5f3a0c1e9b2d4e77"); }},
        {"builder event with null data", [] { return std::make_shared<BuilderEvent>("login", std::any()); }, "login",
         false, false, [](const Event& a, const Event& b) { EXPECT_FALSE(as<BuilderEvent>(b).data.has_value()); }},
        {"builder event with a colour", [] { return std::make_shared<BuilderEvent>("color", std::any(0x336699)); },
         "color", false, false,
         [](const Event& a, const Event& b) { EXPECT_EQ(std::any_cast<int>(as<BuilderEvent>(b).data), 0x336699); }},
        {"sound select takes the name first",
         [] { return std::make_shared<SoundSelectEvent>("Laser", "http://sounds.test/laser.mp3"); }, "SoundSelected",
         false, false,
         [](const Event& a, const Event& b) {
             // Name and URL are both strings, so swapped arguments would still compile. The
             // original is checked as well as the clone, because a faithful copy of swapped fields
             // would look right in a comparison of the two.
             for (const Event* e : {&a, &b}) {
                 EXPECT_EQ(as<SoundSelectEvent>(*e).soundName, "Laser");
                 EXPECT_EQ(as<SoundSelectEvent>(*e).soundURL, "http://sounds.test/laser.mp3");
             }
         }},
        {"audio", [] { return std::make_shared<AudioEvent>(nullptr); }, "SoundLoaded", false, false, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = c.make();
        auto copy = made->clone();
        // This has to be an ASSERT, which ends the test, because the lines below dereference the
        // clone.
        ASSERT_NE(copy, nullptr);
        // A clone() that returned the same object would pass each later check, so the addresses
        // are compared first.
        EXPECT_NE(copy.get(), made.get());
        const Event& copied = *copy;
        const Event& original = *made;
        // On a reference to a polymorphic object typeid gives the dynamic type. A class that
        // inherited clone() from its parent and came back as the parent would fail here, even
        // where type string and flags agree.
        EXPECT_EQ(typeid(copied), typeid(original));
        for (const Event* e : {made.get(), copy.get()}) {
            EXPECT_EQ(e->type(), c.type);
            EXPECT_EQ(e->bubbles(), c.bubbles);
            EXPECT_EQ(e->cancelable(), c.cancelable);
        }
        c.sameFields(*made, *copy);
    }
}

// The literals are spelled out because listeners may be registered with the plain text, as in the
// test below. Letter case counts: "spawned" starts with a small letter, "Despawned" and "Update"
// with a capital.
TEST(ProgramEvents, ConstantsHoldTheLiteralTypes)
{
    EXPECT_EQ(EntityClassEvent::BEHAVIORS_ADDED, "addBehaviors");
    EXPECT_EQ(EntityClassEvent::BITMAP_CHANGED, "bitmapChanged");
    EXPECT_EQ(EntityClassEvent::BITMAP_BOUNDS_CHANGED, "bitmapBoundsChanged");
    EXPECT_EQ(EntityClassEvent::GAME_LAYER_REMOVED, "gameLayerRemoved");
    EXPECT_EQ(EntityClassEvent::GAME_LAYER_ADDED, "gameLayerAdded");
    EXPECT_EQ(ReloadDataEvent::LEVEL_RELOAD_COMPLETE, "levelReloadComplete");
    EXPECT_EQ(RtcEvent::P2P_CONNECT, "p2pConnect");
    EXPECT_EQ(RtcEvent::P2P_DISCONNECT, "p2pDisconnect");
    EXPECT_EQ(RtcEvent::PEER_JOINED_LEVEL, "peerJoinedLevel");
    EXPECT_EQ(SpawnEvent::SPAWNED, "spawned");
    EXPECT_EQ(DespawnEvent::DESPAWNED, "Despawned");
    EXPECT_EQ(InheritanceEvent::UPDATE, "Update");
}

TEST(ProgramEvents, ListenersRegisteredWithTheLiteralTypeReceiveTheTypedEvent)
{
    auto source = std::make_shared<platform::events::EventDispatcher>();
    std::string peer;
    // The listener gets the event as its base type. Casting to a reference throws std::bad_cast if
    // what arrives is not an RtcEvent, so a dispatcher that passed on a plain base copy would fail
    // the test.
    source->addEventListener("peerJoinedLevel", platform::events::Listener::function(
                                                    [&](Event& e) { peer = dynamic_cast<RtcEvent&>(e).peer; }));
    RtcEvent event(RtcEvent::PEER_JOINED_LEVEL, "abc");
    // The listener runs within this call, so peer is already filled when the next line reads it.
    // It copies the text out, since the event is a local object.
    source->dispatchEvent(event);
    EXPECT_EQ(peer, "abc");
}
