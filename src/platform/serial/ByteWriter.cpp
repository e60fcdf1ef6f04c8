#include "platform/serial/ByteWriter.h"

#include "platform/runtime/Error.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::serial {

namespace {
// Double to float by IEEE rounding, without the undefined behaviour of casting values beyond float's range:
// from 2^128 - 2^103 (the midpoint above the largest float) on, the nearest single is infinity.
float toSingle(double value)
{
    // Nearly every value is in range, and converts as it is.
    if (std::fabs(value) <= std::numeric_limits<float>::max()) return static_cast<float>(value);
    constexpr double overflow = 3.4028235677973366e38;
    if (value >= overflow) return std::numeric_limits<float>::infinity();
    if (value <= -overflow) return -std::numeric_limits<float>::infinity();
    if (std::fabs(value) > std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

// A 32-bit value as four little-endian bytes at `out`.
inline void storeLE32(uint8_t* out, uint32_t bits)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &bits, sizeof bits);
    } else {
        for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

// The variable-length form of one integer at `out`; returns the end.
uint8_t* putInt(uint8_t* out, int32_t value)
{
    if (value >= 0 && value <= 127) {
        *out = static_cast<uint8_t>(value);
        return out + 1;
    }
    out[0] = 0x80;
    storeLE32(out + 1, static_cast<uint32_t>(value));
    return out + 5;
}

uint8_t* putFloat(uint8_t* out, double value)
{
    float single = toSingle(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &single, sizeof bits);
    storeLE32(out, bits);
    return out + 4;
}
} // namespace

void ByteWriter::writeInt(int32_t value)
{
    uint8_t buffer[5];
    _bytes.insert(_bytes.end(), buffer, putInt(buffer, value));
}

void ByteWriter::writeFloat(double value)
{
    uint8_t buffer[4];
    _bytes.insert(_bytes.end(), buffer, putFloat(buffer, value));
}

void ByteWriter::writeBool(bool value)
{
    _bytes.push_back(value ? 1 : 0);
}

void ByteWriter::writeBytes(const std::optional<Bytes>& value)
{
    if (!value) {
        writeInt(0);
        return;
    }
    writeCount(value->size());
    _bytes.insert(_bytes.end(), value->begin(), value->end());
}

// Arrays, their count first, are written straight into room made for their longest form, which is then cut to
// what was used.
void ByteWriter::writeIntArray(std::span<const int32_t> values)
{
    int32_t count = countField(values.size());
    size_t start = _bytes.size();
    _bytes.resize(start + 5 + values.size() * 5);
    uint8_t* at = putInt(_bytes.data() + start, count);
    // Each element is written in its five-byte form and the pointer moved on by its length: a short one's
    // spare bytes are overwritten by the next element, or cut off at the end.
    for (int32_t v : values) {
        bool small = static_cast<uint32_t>(v) <= 127;
        at[0] = small ? static_cast<uint8_t>(v) : uint8_t(0x80);
        storeLE32(at + 1, static_cast<uint32_t>(v));
        at += small ? 1 : 5;
    }
    _bytes.resize(static_cast<size_t>(at - _bytes.data()));
}

void ByteWriter::writeFloatArray(std::span<const double> values)
{
    int32_t count = countField(values.size());
    size_t start = _bytes.size();
    _bytes.resize(start + 5 + values.size() * 4);
    uint8_t* at = putInt(_bytes.data() + start, count);
    for (double v : values) at = putFloat(at, v);
    _bytes.resize(static_cast<size_t>(at - _bytes.data()));
}

void ByteWriter::writeClassId(uint16_t clid)
{
    _bytes.push_back(static_cast<uint8_t>(clid >> 8));
    _bytes.push_back(static_cast<uint8_t>(clid));
}

int32_t ByteWriter::countField(size_t count)
{
    if (count >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw runtime::Error("Too many elements to write: " + std::to_string(count));
    return static_cast<int32_t>(count + 1);
}

void ByteWriter::writeCount(size_t count)
{
    writeInt(countField(count));
}

} // namespace platform::serial
