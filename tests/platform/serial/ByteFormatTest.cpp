/*
 * Fixes the byte layout shared by the writer and the reader, and the errors raised for damaged
 * input. Values are written and compared with literal bytes, then those bytes are read back, so a
 * matching mistake on both sides cannot go unnoticed. The stream carries no type tags: reads have
 * to follow the order of the writes. A reader advances through its input, and a remaining count of
 * 0 shows that nothing was left over.
 */
#include "platform/runtime/Error.h"
#include "platform/serial/ByteReader.h"
#include "platform/serial/ByteWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using platform::serial::ByteReader;
using platform::serial::Bytes;
using platform::serial::ByteWriter;

namespace {

TEST(ByteFormat, IntegersAreOneOrFiveBytes)
{
    struct Case {
        int32_t value;
        Bytes bytes;
    };
    // Values from 0 to 127 take one byte. Others take the marker 0x80 and four bytes, lowest
    // first: 1234 is 0x04D2, stored as D2 04 00 00. The value 128 needs the long form because its
    // single byte would be the marker itself. Negative numbers are stored in two's complement.
    const std::vector<Case> cases = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x80, 0x00, 0x00, 0x00}},
        {1234, {0x80, 0xD2, 0x04, 0x00, 0x00}},
        {-1, {0x80, 0xFF, 0xFF, 0xFF, 0xFF}},
        {-2, {0x80, 0xFE, 0xFF, 0xFF, 0xFF}},
        {std::numeric_limits<int32_t>::max(), {0x80, 0xFF, 0xFF, 0xFF, 0x7F}},
        {std::numeric_limits<int32_t>::min(), {0x80, 0x00, 0x00, 0x00, 0x80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ByteWriter out;
        out.writeInt(c.value);
        EXPECT_EQ(out.bytes(), c.bytes);
        ByteReader in(c.bytes);
        EXPECT_EQ(in.readInt(), c.value);
        EXPECT_EQ(in.remaining(), 0u);
    }
}

TEST(ByteFormat, ReadingAnIntegerTakesAnyFirstByteButTheMarkerAsTheValue)
{
    // Starts at 0x81 because 0x80 announces four more bytes. The byte is taken as unsigned, so
    // 0xFF reads as 255 and not as -1, although the writer uses the long form from 128 on.
    for (int first = 0x81; first <= 0xFF; ++first) {
        Bytes bytes = {static_cast<uint8_t>(first)};
        ByteReader in(bytes);
        EXPECT_EQ(in.readInt(), first);
    }
}

TEST(ByteFormat, FloatsAreSinglePrecisionLittleEndian)
{
    struct Case {
        double value;
        Bytes bytes;
    };
    // Doubles are narrowed to single precision, so 1e300 is stored as infinity while 3.4028235e38
    // still fits as the largest finite float.
    const std::vector<Case> cases = {
        {0.1, {0xCD, 0xCC, 0xCC, 0x3D}},
        {-2.5, {0x00, 0x00, 0x20, 0xC0}},
        {1.5, {0x00, 0x00, 0xC0, 0x3F}},
        {0.0, {0x00, 0x00, 0x00, 0x00}},
        {1e300, {0x00, 0x00, 0x80, 0x7F}},
        {-1e300, {0x00, 0x00, 0x80, 0xFF}},
        {std::numeric_limits<double>::infinity(), {0x00, 0x00, 0x80, 0x7F}},
        {3.4028235e38, {0xFF, 0xFF, 0x7F, 0x7F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ByteWriter out;
        out.writeFloat(c.value);
        EXPECT_EQ(out.bytes(), c.bytes);
        ByteReader in(c.bytes);
        // The expected value makes the same trip through float, since 0.1 does not come back as
        // the double 0.1. Clamping to 1e39 still leaves huge values beyond the float range, so
        // with IEEE floats they become infinity.
        EXPECT_EQ(in.readFloat(), static_cast<double>(static_cast<float>(std::fmax(std::fmin(c.value, 1e39), -1e39))));
    }
    // NaN is kept out of the table because it never compares equal. Its exact bytes are left open;
    // only its survival is checked.
    ByteWriter out;
    out.writeFloat(std::numeric_limits<double>::quiet_NaN());
    ByteReader in(out.bytes());
    EXPECT_TRUE(std::isnan(in.readFloat()));
}

TEST(ByteFormat, BoolsStringsAndArrays)
{
    ByteWriter out;
    out.writeBool(true);
    out.writeBool(false);
    out.writeBytes(std::nullopt);
    out.writeBytes(Bytes{});
    out.writeBytes(Bytes{0xAA, 0xBB});
    out.writeIntArray(std::vector<int32_t>{});
    out.writeIntArray(std::vector<int32_t>{5, -1});
    out.writeFloatArray(std::vector<double>{-2.5});
    out.writeClassId(0xE3AE);
    // Lengths are stored plus one, which frees 0 to mean none: an absent byte string is 00, an
    // empty one 01, and AA BB starts with 03. The array 5, -1 is 03, then 05 in short form, then
    // -1 in five bytes. The class id is stored high byte first, E3 AE, the reverse of the
    // integers.
    const Bytes expected = {0x01, 0x00, 0x00, 0x01, 0x03, 0xAA, 0xBB, 0x01, 0x03, 0x05, 0x80,
                            0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x20, 0xC0, 0xE3, 0xAE};
    EXPECT_EQ(out.bytes(), expected);

    ByteReader in(expected);
    EXPECT_TRUE(in.readBool());
    EXPECT_FALSE(in.readBool());
    EXPECT_EQ(in.readBytes(), std::nullopt);
    EXPECT_EQ(in.readBytes(), Bytes{});
    EXPECT_EQ(in.readBytes(), (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(in.readIntArray(), std::vector<int32_t>{});
    EXPECT_EQ(in.readIntArray(), (std::vector<int32_t>{5, -1}));
    EXPECT_EQ(in.readFloatArray(), std::vector<double>{-2.5});
    EXPECT_EQ(in.readClassId(), 0xE3AE);
    EXPECT_EQ(in.remaining(), 0u);

    // None of an array is the integer 0; any non-zero byte reads as true.
    const Bytes more = {0x00, 0x00, 0x7F};
    ByteReader again(more);
    EXPECT_EQ(again.readIntArray(), std::nullopt);
    EXPECT_EQ(again.readFloatArray(), std::nullopt);
    EXPECT_TRUE(again.readBool());
}

TEST(ByteFormat, ShortOrInconsistentInputRaises)
{
    struct Case {
        const char* name;
        Bytes bytes;
        int field; // 0 int, 1 float, 2 bool, 3 bytes, 4 int array, 5 float array, 6 class id
        const char* message;
    };
    // Offsets point to the start of the damaged item. A length is checked against the bytes left
    // before elements are read: 04 announces three integers of at least one byte each, but two
    // bytes remain. Floats need four bytes each, so two of them do not fit in 7. In the cut
    // element case 03 passes that check, the first integer is 1, and the second fails at offset 2.
    const std::vector<Case> cases = {
        {"empty int", {}, 0, "Input ends inside an integer at offset 0: 1 bytes needed, 0 left"},
        {"cut long int", {0x80, 0x01, 0x02}, 0, "Input ends inside an integer at offset 0: 5 bytes needed, 3 left"},
        {"cut float", {0x00, 0x00, 0x20}, 1, "Input ends inside a float at offset 0: 4 bytes needed, 3 left"},
        {"empty bool", {}, 2, "Input ends inside a boolean at offset 0: 1 bytes needed, 0 left"},
        {"string beyond input",
         {0x05, 0x01, 0x02},
         3,
         "Length of a byte string at offset 0 is 4, beyond the 2 bytes left"},
        {"huge string",
         {0x80, 0xFF, 0xFF, 0xFF, 0x7F},
         3,
         "Length of a byte string at offset 0 is 2147483646, beyond the 0 bytes left"},
        {"negative string length", {0x80, 0xFF, 0xFF, 0xFF, 0xFF}, 3, "Negative length of a byte string at offset 0"},
        {"int array beyond input",
         {0x04, 0x01, 0x02},
         4,
         "Length of an integer array at offset 0 is 3, beyond the 2 bytes left"},
        {"int array cut in an element",
         {0x03, 0x01, 0x80, 0x00},
         4,
         "Input ends inside an integer at offset 2: 5 bytes needed, 2 left"},
        {"float array beyond input",
         {0x03, 0, 0, 0, 0, 0, 0, 0},
         5,
         "Length of a float array at offset 0 is 2, beyond the 7 bytes left"},
        {"cut class id", {0xE3}, 6, "Input ends inside a class id at offset 0: 2 bytes needed, 1 left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteReader in(c.bytes);
        try {
            switch (c.field) {
            case 0:
                in.readInt();
                break;
            case 1:
                in.readFloat();
                break;
            case 2:
                in.readBool();
                break;
            case 3:
                in.readBytes();
                break;
            case 4:
                in.readIntArray();
                break;
            case 5:
                in.readFloatArray();
                break;
            default:
                in.readClassId();
            }
            // Reached only when the read returned normally, so input accepted by mistake fails the
            // test instead of passing silently.
            ADD_FAILURE() << "no error";
        } catch (const platform::runtime::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
