/*
 * Reads JSON text into a value tree, writes a tree back as compact text, and converts single
 * values or record fields to plain types. Parsing feeds the library's events through a builder
 * that limits nesting, which also bounds the recursion of write over parsed values. Writing is
 * done here rather than by the library, so that numbers go through NumberFormat and bad UTF-8 is
 * replaced instead of raising an error. The read functions look a field up, choose between it and
 * the fallback, then hand it to the matching conversion.
 */
#include "platform/runtime/Json.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/runtime/NumberParse.h"

#include <cmath>
#include <limits>

namespace platform::runtime {

namespace {
using Value = Json::Value;

// Length of the valid UTF-8 sequence at `p` (1-4), or 0 when the bytes there are not one.
size_t utf8SequenceLength(const unsigned char* p, size_t available)
{
    unsigned char c = p[0];
    if (c < 0x80) return 1;
    size_t length;
    uint32_t code;
    // The lead byte gives the length and the top bits of the code. 0xC0 and 0xC1 could only start
    // overlong forms and 0xF5 upwards would pass U+10FFFF, so they fall through to 0 together with
    // stray continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which would otherwise read past the end when the text stops in
    // the middle of a character.
    if (available < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: 0xC3 0xA9 starts as 3 and becomes (3 << 6) | 0x29
        // = 0xE9.
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not characters.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))) return 0;
    if (code >= 0xD800 && code <= 0xDFFF) return 0;
    return length;
}

void writeString(std::string& out, const std::string& text)
{
    static const char HEX[] = "0123456789abcdef";
    out.push_back('"');
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = bytes[i];
        // The continue statements act on the while loop, not the switch, so a character with a
        // short escape skips the general handling below.
        switch (c) {
        case '"':
            out += "\\\"";
            ++i;
            continue;
        case '\\':
            out += "\\\\";
            ++i;
            continue;
        case '\b':
            out += "\\b";
            ++i;
            continue;
        case '\f':
            out += "\\f";
            ++i;
            continue;
        case '\n':
            out += "\\n";
            ++i;
            continue;
        case '\r':
            out += "\\r";
            ++i;
            continue;
        case '\t':
            out += "\\t";
            ++i;
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            out += "\\u00";
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 0xF]);
            ++i;
            continue;
        }
        size_t length = utf8SequenceLength(bytes + i, text.size() - i);
        if (length == 0) {
            // Moving on by a single byte lets the scan pick up again at the next valid character
            // instead of losing it with the bad one.
            out += "\xEF\xBF\xBD"; // one replacement character per bad byte
            ++i;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    out.push_back('"');
}

// Appends to one shared buffer while recursing into arrays and objects, so nested containers need
// no temporary strings.
void write(std::string& out, const Value& value)
{
    switch (value.type()) {
    case Value::value_t::null:
        out += "null";
        break;
    case Value::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    case Value::value_t::number_integer:
        out += std::to_string(value.get<int64_t>());
        break;
    case Value::value_t::number_unsigned:
        out += std::to_string(value.get<uint64_t>());
        break;
    case Value::value_t::number_float: {
        double d = value.get<double>();
        // JSON has no numeral for NaN or infinity, so both are written as null and read back as
        // null, not as a number.
        out += std::isfinite(d) ? NumberFormat::format(d) : "null";
        break;
    }
    case Value::value_t::string:
        writeString(out, value.get_ref<const std::string&>());
        break;
    case Value::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const auto& item : value) {
            if (!first) out.push_back(',');
            first = false;
            write(out, item);
        }
        out.push_back(']');
        break;
    }
    case Value::value_t::object: {
        out.push_back('{');
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out.push_back(',');
            first = false;
            writeString(out, it.key());
            out.push_back(':');
            write(out, it.value());
        }
        out.push_back('}');
        break;
    }
    default:
        out += "null";
        break; // binary and discarded values have no JSON text
    }
}

bool isPlain(const Value& value)
{
    return !value.is_object() && !value.is_array();
}
} // namespace

namespace {
// The library's tree builder with a count of open containers: deep nesting is refused while parsing, so no
// later walk over the value can run out of stack. (The library's own per-event callback would do the same,
// but its builder searches the parent for discarded children at every closing bracket, which makes a long
// list of records quadratic to read.)
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Value> {
public:
    // The true argument makes the base class throw on a syntax error instead of only recording it;
    // parse relies on that, since it ignores the result of sax_parse.
    explicit DepthLimitedBuilder(Value& result) : json_sax_dom_parser(result, true) { }

    bool start_object(std::size_t length)
    {
        // Counting before the base call refuses a container that is too deep before it is added to
        // the tree.
        enter();
        return json_sax_dom_parser::start_object(length);
    }
    bool start_array(std::size_t length)
    {
        enter();
        return json_sax_dom_parser::start_array(length);
    }
    bool end_object()
    {
        // Closing a container frees its level, so the limit is on depth and not on the total: a
        // long list of flat records never gets past two levels.
        --_open;
        return json_sax_dom_parser::end_object();
    }
    bool end_array()
    {
        --_open;
        return json_sax_dom_parser::end_array();
    }

private:
    void enter()
    {
        // The test comes before the increment, so MAX_DEPTH open containers are accepted and the
        // next opening bracket throws.
        if (_open >= Json::MAX_DEPTH)
            throw Error("JSON nesting deeper than " + std::to_string(Json::MAX_DEPTH) + " levels");
        ++_open;
    }
    int _open = 0;
};
} // namespace

Value Json::parse(std::string_view text)
{
    try {
        Value result;
        // The builder writes into result by reference, so result must be declared first and
        // outlive it.
        DepthLimitedBuilder builder(result);
        Value::sax_parse(text.begin(), text.end(), &builder);
        return result;
    } catch (const nlohmann::json::exception& e) {
        throw Error(std::string("Invalid JSON: ") + e.what());
    }
}

std::optional<Json::Value> Json::tryParse(std::string_view text)
{
    try {
        return parse(text);
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::string Json::stringify(const Value& value)
{
    std::string out;
    write(out, value);
    return out;
}

int Json::toInt(const Value& value)
{
    switch (value.type()) {
    case Value::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case Value::value_t::number_integer: {
        auto v = value.get<int64_t>();
        // Clamps instead of wrapping, so -3000000000 reads as -2147483648.
        return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
    }
    // The library's parser stores whole numbers without a minus sign as unsigned, so ordinary
    // positive integers arrive here and need only the upper limit: 3000000000 reads as 2147483647.
    case Value::value_t::number_unsigned: {
        auto v = value.get<uint64_t>();
        return v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
    }
    case Value::value_t::number_float:
        return NumberFormat::toInt(value.get<double>());
    case Value::value_t::string:
        return NumberParse::parseIntOr(value.get_ref<const std::string&>(), 0);
    default:
        return 0;
    }
}

std::string Json::toText(const Value& value)
{
    // A string is returned bare, where stringify would add quotes and escapes. Floats skip
    // stringify as well, so a non-finite one is not turned into "null".
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_float()) return NumberFormat::format(value.get<double>());
    return stringify(value);
}

double Json::toDouble(const Value& value, double fallback)
{
    if (value.is_number()) return value.get<double>();
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_string()) {
        double d = NumberParse::parseDecimal(value.get_ref<const std::string&>());
        // NaN is how failed parsing shows here, so it is exchanged for the fallback.
        return std::isnan(d) ? fallback : d;
    }
    return fallback;
}

const Json::Value* Json::find(const Value& record, std::string_view key)
{
    if (!record.is_object()) return nullptr;
    auto it = record.find(key);
    // The pointer leads into the record itself: nothing is copied, and it must not be used after
    // the record is destroyed or that field is removed.
    return it == record.end() ? nullptr : &*it;
}

namespace {
// The field, or null (logged when it is a record or array in place of a plain value).
const Value* plainField(const Value& record, std::string_view key)
{
    const Value* v = Json::find(record, key);
    // A null field counts as absent and is not logged, so the readers return their fallback for
    // both.
    if (!v || v->is_null()) return nullptr;
    if (!isPlain(*v)) {
        QLOG("WARNING: field \"", key, "\" holds a ", v->type_name(),
             " where a plain value was expected; default used");
        return nullptr;
    }
    return v;
}
} // namespace

int Json::readInt(const Value& record, std::string_view key, int fallback)
{
    const Value* v = plainField(record, key);
    // The fallback covers a missing, null or container field only. A string is converted by toInt,
    // which passes its own default of 0 to the number parser.
    return v ? toInt(*v) : fallback;
}

double Json::readDouble(const Value& record, std::string_view key, double fallback)
{
    const Value* v = plainField(record, key);
    return v ? toDouble(*v, fallback) : fallback;
}

std::string Json::readString(const Value& record, std::string_view key, const std::string& fallback)
{
    // Uses find rather than plainField, so an array or object is not refused but returned as its
    // JSON text: a field holding [1,2] gives "[1,2]".
    const Value* v = Json::find(record, key);
    if (!v || v->is_null()) return fallback;
    return toText(*v);
}

bool Json::readBool(const Value& record, std::string_view key, bool fallback)
{
    const Value* v = plainField(record, key);
    return v ? toBool(*v) : fallback;
}

} // namespace platform::runtime
