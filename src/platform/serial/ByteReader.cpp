/*
 * Decodes integers, floats, booleans, class ids, byte strings and arrays from a span, moving
 * _offset past each field. Single fields call need() before they touch the input, while strings
 * and arrays get their length from readCount(), which compares it with the bytes left. The fields
 * carry no type marks, so they must be read in the order they were written.
 */
#include "platform/serial/ByteReader.h"

#include "platform/runtime/Error.h"

#include <bit>
#include <cstring>
#include <string>

namespace platform::serial {

namespace {
// Four little-endian bytes as a 32-bit value.
inline uint32_t loadLE32(const uint8_t* at)
{
    uint32_t bits = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // memcpy works at any alignment, and fields can start at any offset.
        std::memcpy(&bits, at, sizeof bits);
    } else {
        for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    }
    return bits;
}
} // namespace

void ByteReader::need(size_t count, const char* what) const
{
    // Compares with what remains instead of adding count to _offset, a sum that could wrap.
    // _offset does not move when this throws.
    if (count > remaining())
        throw runtime::Error(std::string("Input ends inside ") + what + " at offset " + std::to_string(_offset) + ": " +
                             std::to_string(count) + " bytes needed, " + std::to_string(remaining()) + " left");
}

int32_t ByteReader::readLongInt()
{
    // readInt also comes here at the end of the input, so even the first byte needs a check.
    need(1, "an integer");
    uint8_t first = _input[_offset];
    if (first != 0x80) {
        ++_offset;
        return first;
    }
    // The five bytes include the 0x80 mark, and _offset still points at it: 80 2C 01 00 00 is 300,
    // and 80 FF FF FF FF is -1.
    need(5, "an integer");
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(_input[_offset + 1 + i]) << (8 * i);
    _offset += 5;
    return static_cast<int32_t>(bits);
}

double ByteReader::readFloat()
{
    need(4, "a float");
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(_input[_offset + i]) << (8 * i);
    _offset += 4;
    float single = 0;
    // Copies the bit pattern without converting the number: 00 00 C0 3F is 0x3FC00000, or 1.5.
    // Widening to double on return is exact.
    std::memcpy(&single, &bits, sizeof single);
    return single;
}

bool ByteReader::readBool()
{
    need(1, "a boolean");
    return _input[_offset++] != 0;
}

int32_t ByteReader::readCount(size_t minElementSize, const char* what)
{
    // Kept for the messages, because readInt moves _offset past the length.
    size_t start = _offset;
    int32_t countPlusOne = readInt();
    // The stored number is the count plus one, so 0 means none, 1 means empty and 4 means three
    // elements.
    if (countPlusOne == 0) return -1;
    if (countPlusOne < 0)
        throw runtime::Error(std::string("Negative length of ") + what + " at offset " + std::to_string(start));
    int32_t count = countPlusOne - 1;
    // Dividing avoids a product that could overflow, and needs a minElementSize above 0. With 10
    // bytes left and 4 per element, 2 elements pass and 3 are refused.
    if (static_cast<size_t>(count) > remaining() / minElementSize)
        throw runtime::Error(std::string("Length of ") + what + " at offset " + std::to_string(start) + " is " +
                             std::to_string(count) + ", beyond the " + std::to_string(remaining()) + " bytes left");
    return count;
}

std::optional<Bytes> ByteReader::readBytes()
{
    std::optional<Bytes> bytes;
    readBytes(bytes);
    return bytes;
}

void ByteReader::readBytes(std::optional<Bytes>& out)
{
    int32_t count = readCount(1, "a byte string");
    if (count < 0) {
        out.reset();
        return;
    }
    // An existing buffer is kept, so assign can reuse its capacity.
    if (!out) out.emplace();
    const uint8_t* at = _input.data() + _offset;
    out->assign(at, at + count);
    _offset += static_cast<size_t>(count);
}

std::optional<std::vector<int32_t>> ByteReader::readIntArray()
{
    std::vector<int32_t> values;
    // False means none; an empty array returns true and becomes an empty vector, not nullopt.
    if (!readIntArray(values)) return std::nullopt;
    return values;
}

bool ByteReader::readIntArray(std::vector<int32_t>& values)
{
    int32_t count = readCount(1, "an integer array");
    if (count < 0) {
        values.clear();
        return false;
    }
    values.resize(static_cast<size_t>(count));
    // The count fits the bytes left at one byte per element; five-byte elements can still run past the end.
    const uint8_t* at = _input.data() + _offset;
    const uint8_t* end = _input.data() + _input.size();
    int32_t* v = values.data();
    int32_t* last = v + count;
    // While five bytes are left for every element still to read, no element can run past the end.
    while (v != last && static_cast<size_t>(end - at) >= static_cast<size_t>(last - v) * 5) {
        // An element uses at most the five bytes counted for it, so once the condition holds it
        // holds to the last element. Three elements with 15 bytes left are all read here; with 14
        // left, the loop below reads them all.
        uint8_t first = *at;
        if (first != 0x80) {
            *v++ = first;
            ++at;
        } else {
            *v++ = static_cast<int32_t>(loadLE32(at + 1));
            at += 5;
        }
    }
    for (; v != last; ++v) {
        if (at == end || (*at == 0x80 && end - at < 5)) {
            // need() reports from _offset, so it is first moved to the element that is cut short.
            // The call then always throws, as fewer bytes remain than it asks for.
            _offset = static_cast<size_t>(at - _input.data());
            need(at == end ? 1 : 5, "an integer");
        }
        if (*at != 0x80) {
            *v = *at++;
            continue;
        }
        *v = static_cast<int32_t>(loadLE32(at + 1));
        at += 5;
    }
    // Until here only the local pointer has moved past the elements.
    _offset = static_cast<size_t>(at - _input.data());
    return true;
}

std::optional<std::vector<double>> ByteReader::readFloatArray()
{
    std::vector<double> values;
    if (!readFloatArray(values)) return std::nullopt;
    return values;
}

bool ByteReader::readFloatArray(std::vector<double>& values)
{
    // The count was checked against the bytes left at four bytes per element.
    int32_t count = readCount(4, "a float array");
    if (count < 0) {
        values.clear();
        return false;
    }
    values.resize(static_cast<size_t>(count));
    const uint8_t* at = _input.data() + _offset;
    for (double& v : values) {
        uint32_t bits = loadLE32(at);
        float single = 0;
        std::memcpy(&single, &bits, sizeof single);
        v = single;
        at += 4;
    }
    _offset += static_cast<size_t>(count) * 4;
    return true;
}

uint16_t ByteReader::readClassId()
{
    need(2, "a class id");
    // The high byte comes first, unlike in integers and floats: 01 02 is 258.
    auto clid = static_cast<uint16_t>((_input[_offset] << 8) | _input[_offset + 1]);
    _offset += 2;
    return clid;
}

} // namespace platform::serial
