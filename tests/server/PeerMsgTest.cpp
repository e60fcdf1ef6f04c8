/*
 * Pins the binary form of the peer messages byte for byte, in both directions. A payload takes an
 * id from the shared ObjectIds counter, is serialized with its class id, and travels as the data
 * bytes of a PeerMsg envelope, which becomes Base64 text for the page. Reading goes the other way
 * and also raises the counter to the ids it meets. The expected bytes are written out by hand, so
 * a change of field order, class name or number encoding shows up here even when writing and
 * reading still agree with each other.
 */
#include "server/PeerMsg.h"

#include "platform/runtime/Base64.h"
#include "platform/serial/ClassFamily.h"
#include "platform/serial/Serializer.h"
#include "platform/serial/TextForm.h"
#include "server/PeerMsgEvent.h"
#include "server/PeerMsgMouse.h"
#include "server/PeerMsgPayload.h"
#include "server/PeerMsgSharedVal.h"
#include "server/PeerMsgSpawn.h"
#include "server/PeerMsgState.h"
#include "server/PeerMsgVector.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::serial::Bytes;
using platform::serial::ObjectIds;
using platform::serial::Serializer;
using namespace server;

namespace {

// A counter standing at `value`, as if that many message objects had been made.
void advanceTo(ObjectIds& ids, int32_t value)
{
    // The next object made gets value + 1. Observing only raises the counter, so this works on a
    // new one but cannot set it back.
    ids.observe(value);
}

TEST(PeerMessages, ClassIdsFollowFromTheFullNames)
{
    struct Case {
        const char* name;
        uint16_t clid;
    };
    const std::vector<Case> cases = {
        {"server.PeerMsgEvent", 58286},   {"server.PeerMsgMouse", 13108}, {"server.PeerMsgSharedVal", 61654},
        {"server.PeerMsgSpawn", 56966},   {"server.PeerMsgState", 57762}, {"server.PeerMsgVector", 31277},
        {"server.PeerMsgPayload", 21423},
    };
    const auto* family = PeerMsgPayload::family();
    ASSERT_NE(family, nullptr);
    // The table has to be complete: a payload class added to the family fails here until it gets a
    // row.
    EXPECT_EQ(family->names().size(), cases.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The id computed from the name alone must equal the registered one. It is written high
        // byte first, so 58286 appears as E3 AE in the records below.
        EXPECT_EQ(platform::serial::ClassFamily::classId(c.name), c.clid);
        EXPECT_EQ(family->classIdOf(c.name), c.clid);
    }
    // The envelope belongs to no family, and its record accordingly has no class id: the message
    // type follows the object id directly.
    EXPECT_EQ(PeerMsg::family(), nullptr);
}

TEST(PeerMessages, PayloadsWriteTheirExactBytesAndReadBack)
{
    ObjectIds ids;
    Serializer serializer(ids);

    PeerMsgEvent event = PeerMsgEvent::create(PeerMsgEvent::KEY_DOWN, 32, ids);
    // create() draws ids from the counter; they are overwritten so that the first byte of each
    // record is fixed whatever the order of creation.
    event.uid = 8;
    PeerMsgMouse mouse = PeerMsgMouse::create(1, true, 0, ids);
    mouse.uid = 3;
    PeerMsgState empty = PeerMsgState::create(100, ids);
    empty.uid = 9;
    PeerMsgState one = PeerMsgState::create(100, ids);
    one.uid = 9;
    one.appendEntry(17, 320, -64, 1.5, -2.0, 90);
    PeerMsgSpawn spawn = PeerMsgSpawn::create(42, -2, 96, 200, ids);
    spawn.uid = 5;
    PeerMsgSharedVal shared = PeerMsgSharedVal::create(17, 3, 1, ids);
    shared.uid = 11;
    PeerMsgVector vector = PeerMsgVector::create(100, 320, 64, ids);
    vector.uid = 12;

    // The record is object id 8, class id E3 AE, then the fields: KEY_DOWN as 0 and the value 32
    // as 0x20. Integers from 0 to 127 take one byte.
    EXPECT_EQ(serializer.serialize(event), (Bytes{0x08, 0xE3, 0xAE, 0x00, 0x20}));
    EXPECT_EQ(serializer.serialize(mouse), (Bytes{0x03, 0x33, 0x34, 0x01, 0x01, 0x00}));
    // After f, 100 or 0x64, come six arrays. An array starts with its length plus one, so an empty
    // one is 01, and 00 is left to mean absent.
    EXPECT_EQ(serializer.serialize(empty), (Bytes{0x09, 0xE1, 0xA2, 0x64, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}));
    // Each array holds one element, so each starts with 02. 320 does not fit one byte and becomes
    // the marker 80 and four bytes, low byte first: 40 01 00 00. -64 is C0 FF FF FF in the same
    // form. Velocities are 32-bit floats without a marker, 1.5 being 00 00 C0 3F.
    const Bytes oneBytes = {0x09, 0xE1, 0xA2, 0x64, 0x02, 0x11, 0x02, 0x80, 0x40, 0x01, 0x00, 0x00, 0x02, 0x80, 0xC0,
                            0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0xC0, 0x3F, 0x02, 0x00, 0x00, 0x00, 0xC0, 0x02, 0x5A};
    EXPECT_EQ(serializer.serialize(one), oneBytes);
    EXPECT_EQ(oneBytes.size(), 30u);
    // Negative numbers take the long form however small, so -2 is 80 FE FF FF FF. 96 fits one byte
    // and 200 does not.
    EXPECT_EQ(serializer.serialize(spawn),
              (Bytes{0x05, 0xDE, 0x86, 0x2A, 0x80, 0xFE, 0xFF, 0xFF, 0xFF, 0x60, 0x80, 0xC8, 0x00, 0x00, 0x00}));
    EXPECT_EQ(serializer.serialize(shared), (Bytes{0x0B, 0xF0, 0xD6, 0x11, 0x03, 0x01}));
    EXPECT_EQ(serializer.serialize(vector), (Bytes{0x0C, 0x7A, 0x2D, 0x64, 0x80, 0x40, 0x01, 0x00, 0x00, 0x40}));

    auto eventBack = serializer.unserialize<PeerMsgEvent>(serializer.serialize(event));
    EXPECT_EQ(eventBack.uid, 8);
    EXPECT_EQ(eventBack.event, 0);
    EXPECT_EQ(eventBack.value, 32);
    auto mouseBack = serializer.unserialize<PeerMsgMouse>(serializer.serialize(mouse));
    EXPECT_EQ(mouseBack.event, 1);
    EXPECT_TRUE(mouseBack.global);
    EXPECT_EQ(mouseBack.entityId, 0);
    auto emptyBack = serializer.unserialize<PeerMsgState>(serializer.serialize(empty));
    EXPECT_EQ(emptyBack.f, 100);
    EXPECT_TRUE(emptyBack.eid.empty() && emptyBack.r.empty() && emptyBack.vx.empty());
    auto oneBack = serializer.unserialize<PeerMsgState>(oneBytes);
    EXPECT_EQ(oneBack.eid, std::vector<int32_t>{17});
    EXPECT_EQ(oneBack.x, std::vector<int32_t>{320});
    EXPECT_EQ(oneBack.y, std::vector<int32_t>{-64});
    // The fields are doubles but travel as 32-bit floats. 1.5 and -2.0 are exact in both, so plain
    // equality holds; a value such as 0.1 would come back changed.
    EXPECT_EQ(oneBack.vx, std::vector<double>{1.5});
    EXPECT_EQ(oneBack.vy, std::vector<double>{-2.0});
    EXPECT_EQ(oneBack.r, std::vector<int32_t>{90});
    auto spawnBack = serializer.unserialize<PeerMsgSpawn>(serializer.serialize(spawn));
    EXPECT_EQ(spawnBack.classId, 42);
    EXPECT_EQ(spawnBack.entityId, -2);
    EXPECT_EQ(spawnBack.x, 96);
    EXPECT_EQ(spawnBack.y, 200);
    auto sharedBack = serializer.unserialize<PeerMsgSharedVal>(serializer.serialize(shared));
    EXPECT_EQ(sharedBack.entity, 17);
    EXPECT_EQ(sharedBack.index, 3);
    EXPECT_EQ(sharedBack.value, 1);
    auto vectorBack = serializer.unserialize<PeerMsgVector>(serializer.serialize(vector));
    EXPECT_EQ(vectorBack.f, 100);
    EXPECT_EQ(vectorBack.x, 320);
    EXPECT_EQ(vectorBack.y, 64);
}

TEST(PeerMessages, AnEventMessageFromCounterToPageText)
{
    ObjectIds ids;
    // With the counter at 6, the envelope gets 7 and the payload 8, so the order of the two
    // create() calls below matters.
    advanceTo(ids, 6);
    Serializer serializer(ids);
    PeerMsg msg = PeerMsg::create(PeerMsg::EVENT, 1234, ids);
    PeerMsgEvent payload = PeerMsgEvent::create(PeerMsgEvent::KEY_DOWN, 32, ids);
    EXPECT_EQ(msg.uid, 7);
    EXPECT_EQ(payload.uid, 8);
    // The payload is serialized on its own first, and the envelope carries the result as opaque
    // bytes. The receiver therefore unpacks in two steps as well.
    msg.data = serializer.serialize(payload);
    EXPECT_EQ(*msg.data, (Bytes{0x08, 0xE3, 0xAE, 0x00, 0x20}));

    const Bytes envelope = serializer.serialize(msg);
    // Envelope id 7, type 0A, level 1234 as 80 D2 04 00 00, then 06 for five data bytes plus one,
    // then the payload record unchanged.
    EXPECT_EQ(envelope, (Bytes{0x07, 0x0A, 0x80, 0xD2, 0x04, 0x00, 0x00, 0x06, 0x08, 0xE3, 0xAE, 0x00, 0x20}));
    // 13 bytes leave one over after four groups of three, hence the two padding signs.
    EXPECT_EQ(platform::runtime::Base64::encode(std::string(envelope.begin(), envelope.end())), "BwqA0gQAAAYI464AIA==");
    // The page text is the same Base64 with its padding signs URL-encoded, each = becoming %3D.
    EXPECT_EQ(platform::serial::TextForm::encode(envelope), "BwqA0gQAAAYI464AIA%3D%3D");

    // The receiving side: plain Base64, padded or not.
    for (const char* text : {"BwqA0gQAAAYI464AIA==", "BwqA0gQAAAYI464AIA"}) {
        SCOPED_TRACE(text);
        auto bytes = platform::serial::TextForm::decode(text);
        ASSERT_TRUE(bytes);
        auto received = serializer.tryUnserialize<PeerMsg>(*bytes);
        ASSERT_TRUE(received);
        EXPECT_EQ(received->uid, 7);
        EXPECT_EQ(received->msgType, PeerMsg::EVENT);
        EXPECT_EQ(received->levelId, 1234);
        // Checked before it is dereferenced, since an envelope may come without data.
        ASSERT_TRUE(received->data);
        auto event = serializer.tryUnserialize<PeerMsgEvent>(*received->data);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->event, PeerMsgEvent::KEY_DOWN);
        EXPECT_EQ(event->value, 32);
    }
}

TEST(PeerMessages, EnvelopeWithoutPayload)
{
    ObjectIds ids;
    Serializer serializer(ids);
    PeerMsg ping = PeerMsg::create(PeerMsg::HOST_PING, 5, ids);
    EXPECT_EQ(ping.uid, 1);
    EXPECT_EQ(ping.data, std::nullopt);
    const Bytes bytes = serializer.serialize(ping);
    // Id 1, type 1, level 5, and a final 00 for absent data.
    EXPECT_EQ(bytes, (Bytes{0x01, 0x01, 0x05, 0x00}));
    EXPECT_EQ(platform::runtime::Base64::encode(std::string(bytes.begin(), bytes.end())), "AQEFAA==");
    EXPECT_EQ(platform::serial::TextForm::encode(bytes), "AQEFAA%3D%3D");
    auto back = serializer.unserialize<PeerMsg>(bytes);
    EXPECT_EQ(back.data, std::nullopt);

    // An empty payload is distinct from none.
    ping.data = Bytes{};
    // The data length is stored plus one, so empty data is 01 against 00 for none. Comparing the
    // optional with Bytes{} below fails for nullopt, so it tells the two apart.
    EXPECT_EQ(serializer.serialize(ping), (Bytes{0x01, 0x01, 0x05, 0x01}));
    EXPECT_EQ(serializer.unserialize<PeerMsg>(Bytes{0x01, 0x01, 0x05, 0x01}).data, Bytes{});
}

TEST(PeerMessages, IdsAboveOneHundredTwentySevenTakeFiveBytes)
{
    ObjectIds ids;
    advanceTo(ids, 127);
    Serializer serializer(ids);
    PeerMsg msg = PeerMsg::create(PeerMsg::HOST_ELECT, 1, ids);
    // The id is 128, the first that no longer fits one byte. 0x80 is also the marker of the long
    // form, so the record starts with 80 80: first the marker, then the low byte.
    EXPECT_EQ(serializer.serialize(msg), (Bytes{0x80, 0x80, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00}));
}

TEST(PeerMessages, ReceivedIdsRaiseTheCounter)
{
    ObjectIds ids;
    advanceTo(ids, 20);
    Serializer serializer(ids);
    // An envelope with id 500 from another peer.
    auto received = serializer.unserialize<PeerMsg>(Bytes{0x80, 0xF4, 0x01, 0x00, 0x00, 0x01, 0x05, 0x00});
    // F4 01 is 0x01F4 with the low byte first, which is 500.
    EXPECT_EQ(received.uid, 500);
    EXPECT_EQ(PeerMsg::create(PeerMsg::HOST_PING, 5, ids).uid, 501);
    // A payload read the same way, and a lower id changes nothing.
    serializer.unserialize<PeerMsgSharedVal>(Bytes{0x0B, 0xF0, 0xD6, 0x11, 0x03, 0x01});
    // The payload just read has id 11, below the counter's 501, so the next id is simply 502.
    EXPECT_EQ(PeerMsgSharedVal::create(1, 2, 3, ids).uid, 502);
}

TEST(PeerMessages, MalformedInputIsDroppedWhole)
{
    Serializer serializer;
    const Bytes envelope = {0x07, 0x0A, 0x80, 0xD2, 0x04, 0x00, 0x00, 0x06, 0x08, 0xE3, 0xAE, 0x00, 0x20};

    // Every truncation of a good envelope, and the envelope with one byte too many.
    for (size_t length = 0; length < envelope.size(); ++length) {
        SCOPED_TRACE(length);
        testsupport::LogCapture log;
        EXPECT_EQ(serializer.tryUnserialize<PeerMsg>(std::span(envelope.data(), length)), std::nullopt);
        EXPECT_TRUE(log.contains("ERROR: dropped a malformed server.PeerMsg record"));
    }
    Bytes longer = envelope;
    longer.push_back(0x00);
    // A record has to use up its input exactly; a complete envelope followed by one more byte is
    // refused too.
    EXPECT_EQ(serializer.tryUnserialize<PeerMsg>(longer), std::nullopt);

    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    // The 09 in the second row announces 9 - 1 = 8 data bytes with only one left. In the third the
    // four bytes after the marker are 0x80000000, negative as a signed number, and must be refused
    // as they stand, since taking one off would overflow.
    const std::vector<Case> envelopes = {
        {"no record", {0x00}, "Empty record where a server.PeerMsg was expected"},
        {"data beyond the input", {0x07, 0x0A, 0x05, 0x09, 0xAA}, "Length of a byte string at offset 3 is 8"},
        {"negative data length", {0x07, 0x0A, 0x05, 0x80, 0x00, 0x00, 0x00, 0x80}, "Negative length"},
    };
    for (const auto& c : envelopes) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        EXPECT_EQ(serializer.tryUnserialize<PeerMsg>(c.bytes), std::nullopt);
        EXPECT_TRUE(log.contains(c.reason));
    }

    // Each row breaks the record at another point. Ids are read high byte first, so 12 34 is 4660.
    // The count FF FF FF 7F is 2147483647, less one for the stored offset, and has to be checked
    // against the bytes left before space is made for it. In the row of cut floats, 02 promises
    // one float of four bytes and two follow.
    const std::vector<Case> states = {
        {"a mouse click where a state was expected",
         {0x03, 0x33, 0x34, 0x01, 0x01, 0x00},
         "Class id 13108 (server.PeerMsgMouse) where a server.PeerMsgState was expected"},
        {"the base class", {0x03, 0x53, 0xAF}, "Class id 21423 (server.PeerMsgPayload) where"},
        {"unknown class id", {0x09, 0x12, 0x34, 0x64}, "Class id 4660 (no known class)"},
        {"class id cut", {0x09, 0xE1}, "Input ends inside a class id"},
        {"arrays of different lengths",
         {0x09, 0xE1, 0xA2, 0x64, 0x02, 0x11, 0x01, 0x01, 0x01, 0x01, 0x01},
         "Entity state arrays of different lengths: eid 1, x 0, y 0, vx 0, vy 0, r 0"},
        {"an absent array", {0x09, 0xE1, 0xA2, 0x64, 0x01, 0x00, 0x01, 0x01, 0x01, 0x01}, "Array field 'x' is absent"},
        {"a count beyond the input",
         {0x09, 0xE1, 0xA2, 0x64, 0x80, 0xFF, 0xFF, 0xFF, 0x7F},
         "Length of an integer array at offset 4 is 2147483646, beyond the 0 bytes left"},
        {"floats cut", {0x09, 0xE1, 0xA2, 0x64, 0x01, 0x01, 0x01, 0x02, 0x00, 0x00}, "Length of a float array"},
        {"bytes after the record",
         {0x09, 0xE1, 0xA2, 0x64, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00},
         "1 bytes left over after a server.PeerMsgState"},
    };
    for (const auto& c : states) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        EXPECT_EQ(serializer.tryUnserialize<PeerMsgState>(c.bytes), std::nullopt);
        // On a failure the last captured line is printed, to show which reason was logged instead.
        EXPECT_TRUE(log.contains(c.reason)) << (log.lines().empty() ? "" : log.lines().back());
    }

    // Text that is not Base64, including the URL-encoded form (the receiver does no URL decoding).
    for (const char* text : {"AQEFAA%3D%3D", "AQE FAA", "A", "AQ=EFAA"}) {
        SCOPED_TRACE(text);
        testsupport::LogCapture log;
        // The four texts fail for different causes: a percent sign, a space, a single character,
        // which cannot make up a byte, and padding in the middle.
        EXPECT_EQ(platform::serial::TextForm::decode(text), std::nullopt);
        EXPECT_TRUE(log.contains("not Base64"));
    }
}

TEST(PeerMessages, SchemasListTheFieldsInWireOrder)
{
    auto names = [](const auto& fields) {
        std::string joined;
        for (const auto& f : fields) joined += (joined.empty() ? "" : " ") + f.name;
        return joined;
    };
    // The object id, and for payloads the class id, come before these fields and are not part of
    // the schema. Reordering a schema changes the bytes, so peers with different orders would
    // misread each other.
    EXPECT_EQ(names(PeerMsg::schema().fields()), "msgType levelId data");
    EXPECT_EQ(names(PeerMsgMouse::schema().fields()), "event global entityId");
    EXPECT_EQ(names(PeerMsgState::schema().fields()), "f eid x y vx vy r");
    EXPECT_EQ(names(PeerMsgSpawn::schema().fields()), "classId entityId x y");
}

} // namespace
