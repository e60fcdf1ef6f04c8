// Ordered JSON: key order through parse and print, the compact writer's number and text rules, parse errors
// raised as the layer's error, and the lenient readers.
#include "platform/runtime/Json.h"

#include "platform/runtime/Error.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using platform::runtime::Json;
using Value = Json::Value;

TEST(JsonTest, KeyOrderSurvivesParseAndPrint)
{
    // The texts are already in the writer's compact form, so printing must give back exactly the
    // input. The keys are deliberately out of alphabetical order, since a map that sorts them
    // would otherwise pass. A bare text, number or null is accepted as a whole document.
    const char* texts[] = {
        R"({"z":1,"a":2,"m":{"y":true,"b":null},"list":[3,{"k2":"v","k1":"w"}]})",
        R"({"delay":100,"offsets":[[0,0],[1,-1]],"name":"walk"})",
        R"([])",
        R"({})",
        R"("just text")",
        R"(7)",
        R"(null)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Json::stringify(Json::parse(text)), text);
    }

    // Records built in code keep insertion order too.
    Value record = Value::object();
    // Assigning to a new key appends it. These keys are not in alphabetical order either, so
    // sorting would show in the output.
    record["gridSize"] = 16;
    record["viewWidth"] = 640;
    record["viewHeight"] = 384;
    EXPECT_EQ(Json::stringify(record), R"({"gridSize":16,"viewWidth":640,"viewHeight":384})");
}

TEST(JsonTest, WriterIsCompactWithProgramNumbers)
{
    struct Case {
        Value value;
        const char* text;
    };
    // Floating values print with at most 15 significant digits and no trailing ".0". 1e15 would
    // need 16 digits and so switches to an exponent, negative zero loses its sign, and NaN and
    // infinity become null because JSON has no form for them. The largest uint64 value must print
    // as unsigned, as it does not fit a signed 64-bit integer. Numbers read from text follow the
    // same rules, so 2.50 comes back as 2.5 and 1e2 as 100.
    const Case cases[] = {
        {Value(1.0), "1"},
        {Value(-0.0), "0"},
        {Value(2.5), "2.5"},
        {Value(1.0 / 3.0), "0.333333333333333"},
        {Value(0.00001), "1e-05"},
        {Value(1e15), "1e+15"},
        {Value(16777215.0), "16777215"},
        {Value(std::numeric_limits<double>::quiet_NaN()), "null"},
        {Value(std::numeric_limits<double>::infinity()), "null"},
        {Value(int64_t{-5}), "-5"},
        {Value(uint64_t{18446744073709551615ULL}), "18446744073709551615"},
        {Value(true), "true"},
        {Value(nullptr), "null"},
        {Json::parse("[1.0, 2.50, 1e2]"), "[1,2.5,100]"},
        {Json::parse(" { \"a\" : [ 1 , 2 ] } "), R"({"a":[1,2]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Json::stringify(c.value), c.text);
    }
}

TEST(JsonTest, TextsAreEscapedAndBadUtf8Replaced)
{
    struct Case {
        std::string raw;
        std::string text;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"quote \" and \\ back", R"("quote \" and \\ back")"},
        {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {std::string("nul\0byte", 8), R"("nul\u0000byte")"},
        {"slash / stays", R"("slash / stays")"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},
        {"cut \xE2\x82", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"overlong \xC0\xAF", "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"surrogate \xED\xA0\x80", "\"surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Json::stringify(Value(c.raw)), c.text);
    }
    // Keys are texts too.
    Value record = Value::object();
    // The bad byte stays in the stored key and is replaced only while printing, as with values.
    record["k\xFF"] = 1;
    EXPECT_EQ(Json::stringify(record), "{\"k\xEF\xBF\xBD\":1}");
}

TEST(JsonTest, ParsingKeepsIntsAndFloatsApartAndRaisesOnBadText)
{
    Value v = Json::parse(R"({"user":1.9,"count":3,"big":12345678901})");
    // The decimal point decides the type when the text is parsed, so 1.9 is held as a float and 3
    // as an integer.
    EXPECT_TRUE(v["user"].is_number_float());
    EXPECT_TRUE(v["count"].is_number_integer());
    // Conversion to int drops the fraction, 1.9 to 1, and clamps what does not fit: 12345678901
    // gives the largest int instead of wrapping.
    EXPECT_EQ(Json::toInt(v["user"]), 1);
    EXPECT_EQ(Json::toInt(v["big"]), 2147483647);

    // The empty text, unfinished or trailing content, a trailing comma, an unknown word and
    // invalid UTF-8 inside a text are all refused. Output replaces bad UTF-8, but input does not.
    // The loop expects both entry points to agree: parse throws where tryParse returns no value.
    const char* bad[] = {"", "{", R"({"a":})", "[1,]", "nope", "{\"a\":1} trailing", "\"bad \xFF utf8\""};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Json::parse(text), platform::runtime::Error);
        EXPECT_FALSE(Json::tryParse(text).has_value());
    }
    // Nesting beyond the limit is refused instead of risking the stack; the limit itself parses.
    std::string deep(Json::MAX_DEPTH + 1, '[');
    // The brackets are balanced, so the depth, one level over the limit, is the only reason left
    // to refuse this text.
    deep += std::string(Json::MAX_DEPTH + 1, ']');
    EXPECT_THROW(Json::parse(deep), platform::runtime::Error);
    std::string limit(Json::MAX_DEPTH, '[');
    limit += std::string(Json::MAX_DEPTH, ']');
    EXPECT_NO_THROW(Json::parse(limit));
    // A long run of unclosed brackets must also end in the ordinary error and not in exhausted
    // stack.
    EXPECT_THROW(Json::parse(std::string(100000, '[')), platform::runtime::Error);
}

// The nesting count follows every closing bracket: many siblings at the limit parse, each intact and in
// order, and the limit holds for objects and mixed nesting as for arrays.
TEST(JsonTest, NestingLimitHoldsForDeepAndWideDocuments)
{
    // Builds a document with exactly the given number of levels around the value 7. With depth 3
    // and objects on, it returns {"k":[{"k":7}]}.
    auto nested = [](int depth, bool objects) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            // Even levels become objects and odd ones arrays, so the two kinds of bracket
            // alternate.
            bool object = objects && i % 2 == 0;
            open += object ? "{\"k\":" : "[";
            // Closing brackets go in at the front because the level opened last must be closed
            // first.
            close.insert(0, object ? "}" : "]");
        }
        return open + "7" + close;
    };
    for (bool objects : {false, true}) {
        SCOPED_TRACE(objects ? "objects and arrays" : "arrays");
        std::string wide = "[";
        // The outer array uses one level, so each of the 300 siblings brings the depth to exactly
        // MAX_DEPTH. If a closing bracket failed to lower the count, the second sibling would
        // already be over the limit.
        for (int i = 0; i < 300; ++i) wide += (i ? "," : "") + nested(Json::MAX_DEPTH - 1, objects);
        wide += "]";
        Value list = Json::parse(wide);
        ASSERT_EQ(list.size(), 300u);
        // The last sibling is compared in full, as it has the most closed brackets before it.
        EXPECT_EQ(Json::stringify(list[299]), nested(Json::MAX_DEPTH - 1, objects));
        // The same outer array around one level more is refused, while the next line shows that
        // this inner document parses when it stands alone.
        EXPECT_THROW(Json::parse("[" + nested(Json::MAX_DEPTH, objects) + "]"), platform::runtime::Error);
        EXPECT_NO_THROW(Json::parse(nested(Json::MAX_DEPTH, objects)));
    }
    // A long list of records keeps every record and its key order.
    std::string records = "[";
    // Each record is only a few levels deep, but together they open and close brackets tens of
    // thousands of times, so a count that drifted by even one per record would reach the limit.
    for (int i = 0; i < 20000; ++i)
        records += (i ? "," : "") + std::string(R"({"entity":{"id":)") + std::to_string(i) + R"(,"a":[1,{}]}})";
    records += "]";
    Value list = Json::parse(records);
    ASSERT_EQ(list.size(), 20000u);
    for (int i : {0, 9999, 19999})
        EXPECT_EQ(Json::stringify(list[i]), R"({"entity":{"id":)" + std::to_string(i) + R"(,"a":[1,{}]}})");
}

TEST(JsonTest, LenientReadersConvertAndFallBack)
{
    // The line break inside the raw string is part of the JSON, where white space between members
    // is allowed.
    Value record = Json::parse(R"({"int":7,"float":-2.9,"text":"12px","word":"abc","yes":true,"no":false,
        "nothing":null,"group":0,"list":[1],"rec":{"a":1},"huge":1e20,"dec":"2.5"})");
    struct Case {
        const char* key;
        int asInt;
        std::string asText;
        bool asBool;
        double asDouble;
    };
    // Each row gives one key and what the four readers make of it without a fallback. Numbers are
    // cut towards zero, so -2.9 reads as -2, and 1e20 clamps as an int but stays whole as a
    // double. A text counts by its leading number: "12px" gives 12 and true, "abc" gives 0 and
    // false. Null and a missing key read alike.
    const Case cases[] = {
        {"int", 7, "7", true, 7},       {"float", -2, "-2.9", true, -2.9},
        {"text", 12, "12px", true, 12}, {"word", 0, "abc", false, 0},
        {"yes", 1, "true", true, 1},    {"no", 0, "false", false, 0},
        {"nothing", 0, "", false, 0},   {"missing", 0, "", false, 0},
        {"group", 0, "0", false, 0},    {"huge", 2147483647, "1e+20", true, 1e20},
        {"dec", 2, "2.5", true, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Json::readInt(record, c.key), c.asInt);
        EXPECT_EQ(Json::readString(record, c.key), c.asText);
        EXPECT_EQ(Json::readBool(record, c.key), c.asBool);
        EXPECT_EQ(Json::readDouble(record, c.key), c.asDouble);
    }
    // Fallbacks for what is missing or null.
    EXPECT_EQ(Json::readInt(record, "missing", -1), -1);
    EXPECT_EQ(Json::readInt(record, "nothing", -1), -1);
    EXPECT_EQ(Json::readString(record, "missing", "dflt"), "dflt");
    EXPECT_TRUE(Json::readBool(record, "missing", true));
    // A text that holds no number also takes the caller's fallback, so the 0 for "word" in the
    // table is just the default one.
    EXPECT_EQ(Json::readDouble(record, "word", 4.5), 4.5);

    // A record or array where a plain value belongs: the fallback, and a log line.
    testsupport::LogCapture logs;
    EXPECT_EQ(Json::readInt(record, "list", 9), 9);
    EXPECT_EQ(Json::readBool(record, "rec", true), true);
    // One line for each of the two refused reads; the next check shows that the line names the
    // key.
    EXPECT_EQ(logs.lines().size(), 2u);
    EXPECT_TRUE(logs.contains("\"list\""));
    // As text, compound values are their JSON.
    EXPECT_EQ(Json::readString(record, "rec"), R"({"a":1})");

    // Reading from something that is not a record gives the fallback without crashing.
    EXPECT_EQ(Json::readInt(Json::parse("[1,2]"), "a", 5), 5);
    EXPECT_EQ(Json::readString(Json::parse("3"), "a"), "");
    // A null pointer is how find reports that there is no such member, even when the value is not
    // a record at all.
    EXPECT_EQ(Json::find(Json::parse("null"), "a"), nullptr);
}
