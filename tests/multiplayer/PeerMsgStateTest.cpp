/*
 * Fixes how entity states are gathered and written, which message kinds are known and with what
 * delivery flag, how received ids move a counter, and the text form given to the page. A
 * PeerMsgState holds parallel arrays with one entry per entity sent. appendState decides from the
 * body and the netStateDirty mark whether to add an entry. Tests that create messages use their
 * own ObjectIds, because object numbers are part of the bytes compared.
 */
#include "server/PeerMsgState.h"

#include "NetFakes.h"
#include "platform/display/Tile.h"
#include "platform/runtime/Base64.h"
#include "platform/runtime/UrlEncoding.h"
#include "platform/serial/Serializer.h"
#include "platform/serial/TextForm.h"
#include "server/PeerMsg.h"
#include "server/PeerMsgEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using nettest::NetBody;
using nettest::NetEntity;
using platform::serial::Bytes;
using platform::serial::ObjectIds;
using platform::serial::Serializer;
using server::PeerMsgState;

namespace {

// The body starts awake, so appendState sends such an entity without a dirty mark.
std::shared_ptr<NetEntity> withBody(int id, double x, double y)
{
    auto entity = std::make_shared<NetEntity>(id);
    entity->physics = std::make_shared<NetBody>(x, y);
    return entity;
}

// The cast is unchecked, so the entity must have a body and that body must be a NetBody, as
// withBody makes it.
NetBody& bodyOf(const std::shared_ptr<NetEntity>& entity)
{
    return static_cast<NetBody&>(*entity->physics);
}

TEST(EntityStates, AMovingEntityIsWrittenByteForByte)
{
    ObjectIds ids;
    // The state takes the next number, 9, which is the first byte expected below.
    ids.observe(8);
    // Coordinates are cut toward zero, not rounded: 320.9 is sent as 320 and -64.2 as -64.
    auto entity = withBody(17, 320.9, -64.2);
    bodyOf(entity).velocity = math::Vector2D(1.5, -2.0);
    bodyOf(entity).rot = 90;
    PeerMsgState state = PeerMsgState::create(100, ids);
    state.appendState(*entity);
    // Compared as fixed bytes because a change of field order or number width made in both writer
    // and reader would still pass a round trip.
    const Bytes expected = {0x09, 0xE1, 0xA2, 0x64, 0x02, 0x11, 0x02, 0x80, 0x40, 0x01, 0x00, 0x00, 0x02, 0x80, 0xC0,
                            0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0xC0, 0x3F, 0x02, 0x00, 0x00, 0x00, 0xC0, 0x02, 0x5A};
    EXPECT_EQ(Serializer(ids).serialize(state), expected);
    EXPECT_EQ(state.velocityCache.x, 1.5);
    EXPECT_EQ(state.velocityCache.y, -2.0);
}

TEST(EntityStates, PositionsPastTheWholeNumberRangeAreSentAtItsEdge)
{
    ObjectIds ids;
    PeerMsgState state = PeerMsgState::create(1, ids);
    // Neither value fits in 32 bits. They must be held at the limits, since converting such a
    // double straight to int32_t is undefined in C++.
    state.appendState(*withBody(1, 1e12, -1e12));
    state.appendState(*withBody(2, -7.9, 7.9));
    // Without a body the place is sent as 0, 0 and the rotation comes from the tile. The mark is
    // needed because there is no awake body to get the entity sent.
    auto flat = std::make_shared<NetEntity>(3);
    flat->tile = platform::display::Tile::create(0, 0, 0, 1, 1, -3e10);
    flat->netStateDirty = true;
    state.appendState(*flat);
    EXPECT_EQ(state.x, (std::vector<int32_t>{2147483647, -7, 0}));
    // The lowest int32_t is spelled as a subtraction because 2147483648 itself does not fit an
    // int.
    EXPECT_EQ(state.y, (std::vector<int32_t>{-2147483647 - 1, 7, 0}));
    EXPECT_EQ(state.r, (std::vector<int32_t>{0, 0, -2147483647 - 1}));
}

TEST(EntityStates, OnlyAwakeOrDirtyEntitiesAreSentAndTheMarkIsCleared)
{
    ObjectIds ids;
    auto sleeping = withBody(3, 10, 20);
    bodyOf(sleeping).sleeping = true;
    auto bodiless = std::make_shared<NetEntity>(4);
    bodiless->tile = platform::display::Tile::create(0, 0, 0, 1, 1, 45.9);

    // Neither entity qualifies: one body is asleep, the other entity has none, and no mark is set.
    PeerMsgState quiet = PeerMsgState::create(1, ids);
    quiet.appendState(*sleeping);
    quiet.appendState(*bodiless);
    EXPECT_TRUE(quiet.eid.empty());

    sleeping->netStateDirty = true;
    bodiless->netStateDirty = true;
    PeerMsgState marked = PeerMsgState::create(2, ids);
    marked.appendState(*sleeping);
    marked.appendState(*bodiless);
    EXPECT_EQ(marked.eid, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(marked.x, (std::vector<int32_t>{10, 0}));
    EXPECT_EQ(marked.y, (std::vector<int32_t>{20, 0}));
    EXPECT_EQ(marked.r, (std::vector<int32_t>{0, 45}));
    // The bodiless entity also gets a velocity entry of 0, which keeps the arrays equal in length.
    EXPECT_EQ(marked.vx, (std::vector<double>{0, 0}));
    EXPECT_FALSE(sleeping->netStateDirty);
    EXPECT_FALSE(bodiless->netStateDirty);

    // appendState cleared the marks above, so one mark buys one sending.
    PeerMsgState again = PeerMsgState::create(3, ids);
    again.appendState(*sleeping);
    again.appendState(*bodiless);
    EXPECT_TRUE(again.eid.empty());
}

TEST(EntityStates, SharedEntitiesComeFirstThenOnlyTheLocalPlayersPawns)
{
    ObjectIds ids;
    std::vector<std::shared_ptr<core::IEntity>> shared = {withBody(1, 0, 0), withBody(2, 0, 0)};
    auto mine = withBody(3, 0, 0);
    mine->isMine = true;
    auto theirs = withBody(-2, 0, 0);
    std::vector<std::shared_ptr<core::IEntity>> pawns = {theirs, mine};

    // The pawn list has theirs before mine, yet only 3 follows the shared ids, since -2 is not
    // marked isMine.
    EXPECT_EQ(PeerMsgState::create(7, &shared, pawns, ids).eid, (std::vector<int32_t>{1, 2, 3}));
    // A null shared list is allowed and leaves just the local player's pawn.
    auto peerOnly = PeerMsgState::create(8, nullptr, pawns, ids);
    EXPECT_EQ(peerOnly.f, 8);
    EXPECT_EQ(peerOnly.eid, (std::vector<int32_t>{3}));
}

TEST(PeerMessageKinds, EachKindCarriesItsDeliveryFlag)
{
    using server::PeerMsg;
    // toAll is the flag for the kind alone, toOne the flag when the second argument is true. They
    // differ only for SHARED_VAL. Unknown kinds give false for both, just as HOST_PING does, so
    // the flag cannot tell whether a kind is known.
    struct Case {
        int32_t kind;
        bool toAll;
        bool toOne;
        bool known;
    };
    const std::vector<Case> cases = {
        {PeerMsg::HOST_PING, false, false, true},
        {PeerMsg::HOST_ELECT, true, true, true},
        {PeerMsg::ELECT_OK, true, true, true},
        {PeerMsg::SHARED_VAL, false, true, true},
        {PeerMsg::ENTITY_STATE, false, false, true},
        {PeerMsg::EVENT, true, true, true},
        {PeerMsg::SPAWN, true, true, true},
        {PeerMsg::MOUSE_MOVE, false, false, true},
        {PeerMsg::MOUSE_CLICK, true, true, true},
        {4, false, false, false},
        {7, false, false, false},
        {14, false, false, false},
        {PeerMsg::ADD_ENTITY, false, false, false},
        {PeerMsg::DEL_ENTITY, false, false, false},
        {0, false, false, false},
        {-1, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(PeerMsg::deliveryFlag(c.kind), c.toAll);
        EXPECT_EQ(PeerMsg::deliveryFlag(c.kind, true), c.toOne);
        EXPECT_EQ(PeerMsg::isKnownKind(c.kind), c.known);
    }
}

TEST(PeerMessageKinds, AReceivedIdRaisesTheClientsOwnCounterByItsLowBits)
{
    ObjectIds client;
    client.observe(20);
    ObjectIds sender;
    // The event gets number 500. Reading it lifts the client from 20 to 500, so its next number is
    // 501 and cannot clash with the one received.
    sender.observe(499);
    auto bytes = Serializer(sender).serialize(server::PeerMsgEvent::create(0, 1, sender));
    ASSERT_TRUE(Serializer(client).tryUnserialize<server::PeerMsgEvent>(bytes).has_value());
    EXPECT_EQ(client.next(), 501);

    // Only the low 24 bits count: a high sequence number does not move the counter past them.
    ObjectIds other;
    other.observe(20);
    // The low 24 bits are 7, which is below 20, so the counter stays and the next number is 21.
    other.observe((3 << 24) | 7);
    EXPECT_EQ(other.next(), 21);
}

TEST(PeerMessageText, TheTextHandedToThePageIsTheUrlEncodingOfItsBase64)
{
    // Every length remainder and every byte value, so each of "+", "/" and the padding shows up.
    for (size_t length = 0; length < 7; ++length) {
        for (int first = 0; first < 256; ++first) {
            Bytes bytes(length, static_cast<uint8_t>(first));
            // Makes the following bytes differ from the first; the cast keeps the low 8 bits. With
            // first 1 and i 1 the byte is 31 + 97 = 128.
            for (size_t i = 1; i < length; ++i) bytes[i] = static_cast<uint8_t>(first * 31 + i * 97);
            std::string raw(bytes.begin(), bytes.end());
            ASSERT_EQ(platform::serial::TextForm::encode(bytes),
                      platform::runtime::UrlEncoding::encode(platform::runtime::Base64::encode(raw)))
                << length << "/" << first;
        }
    }
}

} // namespace
