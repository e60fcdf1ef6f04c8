#include "platform/serial/ByteWriter.h"

#include "platform/runtime/Error.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace platform::serial {

namespace {
// Double to float by IEEE rounding, without the undefined behaviour of casting values beyond float's range:
// from 2^128 - 2^103 (the midpoint above the largest float) on, the nearest single is infinity.
float toSingle(double value)
{
    constexpr double overflow = 3.4028235677973366e38;
    if (value >= overflow) return std::numeric_limits<float>::infinity();
    if (value <= -overflow) return -std::numeric_limits<float>::infinity();
    if (std::fabs(value) > std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}
} // namespace

void ByteWriter::writeInt(int32_t value)
{
    if (value >= 0 && value <= 127) {
        _bytes.push_back(static_cast<uint8_t>(value));
        return;
    }
    auto bits = static_cast<uint32_t>(value);
    _bytes.push_back(0x80);
    for (int shift = 0; shift < 32; shift += 8) _bytes.push_back(static_cast<uint8_t>(bits >> shift));
}

void ByteWriter::writeFloat(double value)
{
    float single = toSingle(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &single, sizeof bits);
    for (int shift = 0; shift < 32; shift += 8) _bytes.push_back(static_cast<uint8_t>(bits >> shift));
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

void ByteWriter::writeIntArray(std::span<const int32_t> values)
{
    writeCount(values.size());
    for (int32_t v : values) writeInt(v);
}

void ByteWriter::writeFloatArray(std::span<const double> values)
{
    writeCount(values.size());
    for (double v : values) writeFloat(v);
}

void ByteWriter::writeClassId(uint16_t clid)
{
    _bytes.push_back(static_cast<uint8_t>(clid >> 8));
    _bytes.push_back(static_cast<uint8_t>(clid));
}

void ByteWriter::writeCount(size_t count)
{
    if (count >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw runtime::Error("Too many elements to write: " + std::to_string(count));
    writeInt(static_cast<int32_t>(count + 1));
}

} // namespace platform::serial
