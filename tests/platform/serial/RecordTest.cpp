/*
 * Checks the binary record format and its text form by comparing serialized bytes, parsed fields
 * and error messages with exact expected values. Three small record types describe themselves
 * through a schema, a class name and an optional class family; a Serializer turns them into bytes
 * and back, using an ObjectIds counter that follows the ids it reads. The bytes then pass through
 * TextForm, which sends Base64 with URL encoding but receives plain Base64. The later tests take
 * the counter, the class ids and the text form on their own.
 */
#include "platform/runtime/Base64.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/UrlEncoding.h"
#include "platform/serial/ClassFamily.h"
#include "platform/serial/ObjectIds.h"
#include "platform/serial/Serializer.h"
#include "platform/serial/TextForm.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::serial;

namespace {

// Every and Other return this same pointer, so a reader expecting one can recognise and name the
// other. The static object lives until the program ends, which keeps the pointer valid. The order
// of the names matters to the index check below: sample.Other is third and has index 2.
const ClassFamily* sampleFamily()
{
    static const ClassFamily family({"sample.Base", "sample.Every", "sample.Other"});
    return &family;
}

// A record of every field kind, in a family.
struct Every {
    // The same text stands in the family's list. The two class id bytes are computed from it, and
    // error messages quote it.
    static constexpr const char* CLASS_NAME = "sample.Every";
    // Kept outside the schema: the id is written ahead of the fields. Zero means no id, and
    // serializing such a record throws.
    int32_t uid = 0;
    int32_t count = 0;
    double ratio = 0;
    bool on = false;
    // An unset value and a set one differ on the wire: the length is stored plus one, so 0x00
    // means absent and three bytes start with 0x04.
    std::optional<Bytes> blob;
    // Must have as many elements as speeds. A vector cannot express "absent", so a stored length
    // of 0x00 is an error here, while 0x01 is an empty array.
    std::vector<int32_t> ids;
    std::vector<double> speeds;

    static const Schema<Every>& schema()
    {
        // The order of these calls is the order of the fields in the bytes, so moving one changes
        // the format. The schema is built once, at the first call.
        static const auto s = Schema<Every>()
                                  .integer("count", &Every::count)
                                  .floating("ratio", &Every::ratio)
                                  .boolean("on", &Every::on)
                                  .bytes("blob", &Every::blob)
                                  .intArray("ids", &Every::ids)
                                  .floatArray("speeds", &Every::speeds)
                                  .check([](const Every& e) {
                                      // Looks across two fields, which no single field reader can
                                      // do. It runs on a record whose fields have been read, and
                                      // its exception makes the whole read fail.
                                      if (e.ids.size() != e.speeds.size())
                                          throw platform::runtime::Error("ids and speeds differ");
                                  });
        return s;
    }
    static const ClassFamily* family() { return sampleFamily(); }
};

// Another member of the same family.
struct Other {
    // Serialized bytes of this type serve as the wrong-class input when an Every is expected.
    static constexpr const char* CLASS_NAME = "sample.Other";
    int32_t uid = 0;
    int32_t n = 0;
    static const Schema<Other>& schema()
    {
        static const auto s = Schema<Other>().integer("n", &Other::n);
        return s;
    }
    static const ClassFamily* family() { return sampleFamily(); }
};

// A record without class id.
struct Plain {
    static constexpr const char* CLASS_NAME = "sample.Plain";
    int32_t uid = 0;
    int32_t n = 0;
    static const Schema<Plain>& schema()
    {
        static const auto s = Schema<Plain>().integer("n", &Plain::n);
        return s;
    }
    // A null family leaves the two class id bytes out: id 2 and n 9 give just 0x02 0x09.
    static const ClassFamily* family() { return nullptr; }
};

TEST(Record, WritesIdClassIdAndFieldsAndReadsThemBack)
{
    ObjectIds ids;
    Serializer serializer(ids);
    Every every;
    // Large enough to leave the one-byte integer form: 300 is 0x012C and is written as the marker
    // 0x80 followed by four bytes, lowest first.
    every.uid = 300;
    every.count = 7;
    every.ratio = 0.5;
    every.on = true;
    every.blob = Bytes{1, 2, 3};
    every.ids = {1, 2};
    every.speeds = {1.5, -2.0};
    Bytes bytes = serializer.serialize(every);
    uint16_t clid = ClassFamily::classId("sample.Every");
    // In order: the id 300 in five bytes, the class id with its high byte first, count 7, ratio
    // 0.5 as a 32-bit float with its lowest byte first (00 00 00 3F), the flag, then blob as
    // length 3 + 1 and its bytes. Each array starts with 2 + 1 = 3; the ids take one byte apiece,
    // the speeds four: 1.5 is 00 00 C0 3F and -2.0 is 00 00 00 C0.
    Bytes expected = {0x80,
                      0x2C,
                      0x01,
                      0x00,
                      0x00,
                      static_cast<uint8_t>(clid >> 8),
                      static_cast<uint8_t>(clid),
                      0x07,
                      0x00,
                      0x00,
                      0x00,
                      0x3F,
                      0x01,
                      0x04,
                      0x01,
                      0x02,
                      0x03,
                      0x03,
                      0x01,
                      0x02,
                      0x03,
                      0x00,
                      0x00,
                      0xC0,
                      0x3F,
                      0x00,
                      0x00,
                      0x00,
                      0xC0};
    EXPECT_EQ(bytes, expected);

    Every back = serializer.unserialize<Every>(bytes);
    EXPECT_EQ(back.uid, 300);
    EXPECT_EQ(back.count, 7);
    // Exact comparison works because 0.5, 1.5 and -2.0 lose nothing when narrowed to 32 bits and
    // widened again.
    EXPECT_EQ(back.ratio, 0.5);
    EXPECT_TRUE(back.on);
    EXPECT_EQ(back.blob, (Bytes{1, 2, 3}));
    EXPECT_EQ(back.ids, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(back.speeds, (std::vector<double>{1.5, -2.0}));
    // Reading moved the counter up to the id in the record, so an id handed out later cannot
    // repeat it.
    EXPECT_EQ(ids.counter(), 300);

    Plain plain;
    plain.uid = 2;
    plain.n = 9;
    EXPECT_EQ(serializer.serialize(plain), (Bytes{0x02, 0x09}));
    EXPECT_EQ(serializer.unserialize<Plain>(Bytes{0x02, 0x09}).n, 9);

    // The schema lists its six declared fields in declaration order, without uid, so blob is at
    // index 3.
    auto fields = Every::schema().fields();
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[3].name, "blob");
    EXPECT_EQ(fields[3].type, FieldType::Bytes);
}

// Buffers and records may be reused to save allocations; each step here goes from large to small,
// so a leftover tail or an unreset field would show.
TEST(Record, ReadingAndWritingAgainInTheRoomOfALargerRecordLeavesNothingOfIt)
{
    ObjectIds ids;
    Serializer serializer(ids);
    Every large;
    large.uid = 5;
    large.count = 900;
    large.on = true;
    large.blob = Bytes(40, 0xAB);
    large.ids = {1, 200, 3, 400, 5};
    large.speeds = {1, 2, 3, 4, 5};
    Every small;
    small.uid = 6;
    small.count = 1;
    small.ids = {9};
    small.speeds = {0.25};

    Bytes room = serializer.serialize(large);
    // A copy, because the next statement moves room into the serializer.
    const Bytes largeBytes = room;
    // Hands over the old buffer as storage and takes the result back. The comparison below is with
    // a call that starts without a buffer.
    room = serializer.serialize(small, std::move(room));
    EXPECT_EQ(room, serializer.serialize(small));

    // Read into the record that held the larger one: every field, the absent byte string included, is the new one.
    Every reused = serializer.unserialize<Every>(largeBytes);
    serializer.unserializeInto(room, reused);
    EXPECT_EQ(reused.uid, 6);
    EXPECT_EQ(reused.count, 1);
    EXPECT_FALSE(reused.on);
    EXPECT_EQ(reused.blob, std::nullopt);
    EXPECT_EQ(reused.ids, std::vector<int32_t>{9});
    EXPECT_EQ(reused.speeds, std::vector<double>{0.25});

    // The same for the text form both ways.
    std::string text;
    TextForm::encode(largeBytes, text);
    // Encoding into a string that already holds text replaces it; appending would make the
    // comparison below fail.
    TextForm::encode(room, text);
    EXPECT_EQ(text, TextForm::encode(room));
    Bytes decoded;
    ASSERT_TRUE(TextForm::decode(platform::runtime::Base64::encode(std::string(largeBytes.begin(), largeBytes.end())),
                                 decoded));
    // The input is made with Base64 directly, since decode does not undo the URL encoding that
    // TextForm::encode adds.
    ASSERT_TRUE(TextForm::decode(platform::runtime::Base64::encode(std::string(room.begin(), room.end())), decoded));
    EXPECT_EQ(decoded, room);
    std::string plain;
    ASSERT_TRUE(platform::runtime::Base64::decode("QUJDREVGR0g=", plain));
    // The shorter, unpadded text has to shrink the string left by the decode before it.
    ASSERT_TRUE(platform::runtime::Base64::decode("Zm8", plain));
    EXPECT_EQ(plain, "fo");
    // Padding may end a text but not stand in the middle of it.
    EXPECT_FALSE(platform::runtime::Base64::decode("Zm8=Zm8", plain));
}

TEST(Record, MalformedInputIsRefusedAndLogged)
{
    ObjectIds ids;
    Serializer serializer(ids);
    Other other;
    other.uid = 4;
    other.n = 1;
    const Bytes otherBytes = serializer.serialize(other);
    uint16_t everyId = ClassFamily::classId("sample.Every");
    // The class id goes high byte first, so these two follow the object id in the hand-made inputs
    // below.
    const uint8_t hi = static_cast<uint8_t>(everyId >> 8);
    const uint8_t lo = static_cast<uint8_t>(everyId);

    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    // After id, class id, a one-byte count, four ratio bytes and the flag come the three lengths.
    // "Absent array" has blob 0x00 (allowed), then ids 0x00 (refused). "Check refuses" has ids
    // 0x02 0x05, one element, and speeds 0x01, none, so the sizes are 1 and 0. "Bytes left over"
    // is a complete record with two empty arrays and one byte too many.
    const std::vector<Case> cases = {
        {"nothing", {}, "Input ends inside an integer at offset 0: 1 bytes needed, 0 left"},
        {"empty record", {0x00}, "Empty record where a sample.Every was expected"},
        {"another class of the family", otherBytes, "Class id 26134 (sample.Other) where a sample.Every was expected"},
        {"unknown class id", {0x01, 0x12, 0x34}, "Class id 4660 (no known class) where a sample.Every was expected"},
        {"cut after the class id", {0x01, hi, lo}, "Input ends inside an integer at offset 3: 1 bytes needed, 0 left"},
        {"absent array", {0x01, hi, lo, 0x00, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x01}, "Array field 'ids' is absent"},
        {"check refuses", {0x01, hi, lo, 0x00, 0, 0, 0, 0, 0x00, 0x00, 0x02, 0x05, 0x01}, "ids and speeds differ"},
        {"bytes left over",
         {0x01, hi, lo, 0x00, 0, 0, 0, 0, 0x00, 0x00, 0x01, 0x01, 0xFF},
         "1 bytes left over after a sample.Every"},
    };
    // Pins the number written out in the expected message above, so a change in how ids are
    // computed fails here first.
    ASSERT_EQ(ClassFamily::classId("sample.Other"), 26134);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            serializer.unserialize<Every>(c.bytes);
            // Reached when the read returns normally, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const platform::runtime::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        testsupport::LogCapture log;
        // The non-throwing variant turns the same error into an empty result plus a log line
        // holding the same message.
        EXPECT_EQ(serializer.tryUnserialize<Every>(c.bytes), std::nullopt);
        EXPECT_TRUE(log.contains(std::string("ERROR: dropped a malformed sample.Every record: ") + c.message));
    }

    // Its uid is still 0, the value that marks an empty record in the bytes, so writing it is
    // refused.
    Every noId;
    EXPECT_THROW(serializer.serialize(noId), platform::runtime::Error);
}

TEST(ObjectIdCounter, CountsUpAndFollowsHigherIdsRead)
{
    ObjectIds ids;
    EXPECT_EQ(ids.next(), 1);
    EXPECT_EQ(ids.next(), 2);
    EXPECT_EQ(ids.next(), 3);
    while (ids.counter() < 20) ids.next();

    Serializer serializer(ids);
    Plain received = serializer.unserialize<Plain>(Bytes{0x80, 0xF4, 0x01, 0x00, 0x00, 0x05}); // id 500
    EXPECT_EQ(received.uid, 500);
    EXPECT_EQ(ids.next(), 501);

    struct Case {
        int32_t seen;
        int32_t counterAfter;
    };
    // The cases share one counter and depend on their order, starting from 501. 0x01000200 keeps
    // 0x200 = 512, which is higher, so the counter moves; 0x7F000001 keeps just 1 and leaves it
    // alone.
    const std::vector<Case> cases = {
        {100, 501}, // lower ids change nothing
        {0x01000200, 512}, // only the low 24 bits count
        {-1, 0xFFFFFF}, // a negative id is its 32 bits
        {0x7F000001, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seen);
        ids.observe(c.seen);
        EXPECT_EQ(ids.counter(), c.counterAfter);
    }
    // The 24-bit mask applies to ids seen, not to ids handed out: the counter runs on past
    // 0xFFFFFF.
    EXPECT_EQ(ids.next(), 0x1000000);
}

TEST(ClassIds, ComeFromTheNameAndCollisionsAreRefused)
{
    EXPECT_EQ(ClassFamily::classId(""), 2);
    EXPECT_EQ(sampleFamily()->classIdOf("sample.Other"), 26134);
    EXPECT_EQ(sampleFamily()->classIdOf("sample.Missing"), std::nullopt);
    EXPECT_EQ(sampleFamily()->nameOf(26134), "sample.Other");
    EXPECT_EQ(sampleFamily()->indexOf("sample.Other"), 2);
    EXPECT_EQ(sampleFamily()->indexOf("sample.Missing"), -1);

    // Find two names with the same id, then build a family of them.
    std::vector<std::string> names;
    std::string first, second;
    // Ends by itself: a class id has 16 bits, so at most 65536 names can differ and the next one
    // must repeat an id. The names collected before a hit all have distinct ids, so at most one of
    // them matches.
    for (int i = 0; first.empty(); ++i) {
        std::string name = "sample.C" + std::to_string(i);
        for (const auto& earlier : names) {
            if (ClassFamily::classId(earlier) == ClassFamily::classId(name)) {
                first = earlier;
                second = name;
            }
        }
        names.push_back(name);
    }
    try {
        // The constructor does the check, so a family with ambiguous ids cannot exist. The message
        // names the pair in the order of the list.
        ClassFamily family({"sample.Base", first, second});
        ADD_FAILURE() << "no conflict reported";
    } catch (const platform::runtime::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Conflicting CLID between " + first + " and " + second);
    }
}

TEST(TextForms, SendingEncodesBase64ThenUrlEncodesIt)
{
    struct Case {
        Bytes bytes;
        const char* text;
    };
    // For 0x66 0x6F, Base64 gives "Zm8=" and the URL step turns "=" into "%3D". 0xFB 0xFF starts
    // with the sextets 62 and 63, "+" and "/", which become "%2B" and "%2F".
    const std::vector<Case> cases = {
        {{}, ""},
        {{0x66}, "Zg%3D%3D"},
        {{0x66, 0x6F}, "Zm8%3D"},
        {{0x66, 0x6F, 0x6F}, "Zm9v"},
        {{0xFB, 0xFF}, "%2B%2F8%3D"},
        {{0x01, 0x01, 0x05, 0x00}, "AQEFAA%3D%3D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextForm::encode(c.bytes), c.text);
    }
    // Longer texts, with escapes at every place of the eight-character stretches the encoder scans and runs
    // without any: each is the runtime's URL encoding of the Base64 text.
    Bytes mixed;
    // The first 300 bytes vary; the other 300 are zero and become a long run of "A", which needs
    // no escape.
    for (int i = 0; i < 600; ++i) mixed.push_back(static_cast<uint8_t>(i < 300 ? (i * 37 + 11) % 256 : 0));
    // Six bytes make eight Base64 characters and twelve make sixteen, so the short lengths lie
    // just below, on and just above those borders.
    for (size_t length : {5u, 6u, 7u, 11u, 12u, 13u, 299u, 300u, 600u}) {
        SCOPED_TRACE(length);
        Bytes part(mixed.begin(), mixed.begin() + static_cast<long>(length));
        const std::string base64 = platform::runtime::Base64::encode(std::string(part.begin(), part.end()));
        EXPECT_EQ(TextForm::encode(part), platform::runtime::UrlEncoding::encode(base64));
    }
    // A single escaped character ("+" or "/") at each sextet, with plain characters of every other value around
    // it, in texts whose lengths reach each of the encoder's stretches: sixteen sextets at a time, eight, and
    // single groups with the tail.
    for (size_t length : {14u, 23u, 28u})
        for (int sextet = 0; sextet < static_cast<int>(length * 8 / 6); ++sextet)
            for (uint32_t symbol : {62u, 63u, 61u}) {
                SCOPED_TRACE(std::to_string(length) + " " + std::to_string(sextet) + " " + std::to_string(symbol));
                // The filler repeats the sextets 22, 37, 41 and 26, all of them letters, so an
                // escape can come only from the planted symbol or the padding.
                Bytes plain(length, 0x5A);
                // Bits are counted from the top of the first byte. The sextet loop stops at the
                // last whole sextet, so bit / 8 stays inside the array: 14 bytes hold 18 whole
                // sextets.
                size_t bit = static_cast<size_t>(sextet) * 6;
                // Overwrites six bits, highest first, possibly across two bytes. Sextet 1 with
                // symbol 62 (111110) covers bits 6 to 11: byte 0 goes from 0x5A to 0x5B and byte 1
                // from 0x5A to 0xEA.
                for (int k = 0; k < 6; ++k, ++bit)
                    if (symbol >> (5 - k) & 1)
                        plain[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
                    else
                        plain[bit / 8] &= static_cast<uint8_t>(~(0x80 >> (bit % 8)));
                const std::string base64 = platform::runtime::Base64::encode(std::string(plain.begin(), plain.end()));
                EXPECT_EQ(TextForm::encode(plain), platform::runtime::UrlEncoding::encode(base64));
            }
    // Every sextet value at every place of a stretch: bytes counting up in steps that walk all of them.
    for (size_t length = 0; length <= 80; ++length) {
        SCOPED_TRACE(length);
        Bytes part(length);
        // 53 is odd, so no byte value repeats within 80 steps; the length term shifts the start,
        // giving each length other values at the same places.
        for (size_t i = 0; i < length; ++i) part[i] = static_cast<uint8_t>(i * 53 + length * 7);
        const std::string base64 = platform::runtime::Base64::encode(std::string(part.begin(), part.end()));
        EXPECT_EQ(TextForm::encode(part), platform::runtime::UrlEncoding::encode(base64));
    }
}

TEST(TextForms, ReceivingTakesPlainBase64PaddedOrNot)
{
    Bytes all;
    // 256 bytes leave one over after the groups of three, so the text also ends in padding.
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
    std::string text = platform::runtime::Base64::encode(std::string(all.begin(), all.end()));
    EXPECT_EQ(TextForm::decode(text), all);
    EXPECT_EQ(TextForm::decode("Zm8="), (Bytes{0x66, 0x6F}));
    EXPECT_EQ(TextForm::decode("Zm8"), (Bytes{0x66, 0x6F}));
    EXPECT_EQ(TextForm::decode(""), Bytes{});

    // No URL decoding: the encoded form itself is refused, like any text outside the alphabet.
    for (const char* bad : {"Zm9v%3D", "Zm 9v", "Zm=9v", "Z", "Zm9vY", "Zm9v\n", "Zm-_"}) {
        SCOPED_TRACE(bad);
        testsupport::LogCapture log;
        EXPECT_EQ(TextForm::decode(bad), std::nullopt);
        EXPECT_TRUE(log.contains("ERROR: dropped a message whose text is not Base64"));
    }
}

} // namespace
