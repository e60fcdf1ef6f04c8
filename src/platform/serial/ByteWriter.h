#pragma once
// Writes the field kinds of the peer-message byte format into a growing buffer: variable-length integers,
// IEEE single floats, booleans, byte strings, integer and float arrays, and the two-byte class id. All
// multi-byte numbers are little-endian except the class id, which is written high byte first.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::serial {

using Bytes = std::vector<uint8_t>;

class ByteWriter {
public:
    ByteWriter() = default;
    // Writes into `storage`, emptied first; its room is kept, so that a buffer handed back in again and again
    // stops allocating once it has grown to the largest record.
    explicit ByteWriter(Bytes storage) : _bytes(std::move(storage)) { _bytes.clear(); }

    // 0..127 as one byte; anything else, negatives included, as 0x80 and the 32-bit value (five bytes).
    void writeInt(int32_t value);
    // Rounded to single precision; doubles beyond its range become infinities.
    void writeFloat(double value);
    void writeBool(bool value);
    // None is the integer 0; otherwise length + 1, then the bytes.
    void writeBytes(const std::optional<Bytes>& value);
    // Count + 1, then the elements (an empty array is the single byte 0x01).
    void writeIntArray(std::span<const int32_t> values);
    void writeFloatArray(std::span<const double> values);
    void writeClassId(uint16_t clid);

    const Bytes& bytes() const { return _bytes; }
    Bytes take() { return std::move(_bytes); }

private:
    void writeCount(size_t count);
    // The count field of `count` elements (count + 1); refuses a count beyond the format's range.
    static int32_t countField(size_t count);

    Bytes _bytes;
};

} // namespace platform::serial
