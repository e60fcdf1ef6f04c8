#pragma once
// Reads the field kinds that ByteWriter writes, checking every length and count against what is left of the
// input first: a short or inconsistent input raises platform::runtime::Error and nothing is allocated for
// counts the input cannot hold.

#include "platform/serial/ByteWriter.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::serial {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> input) : _input(input) { }

    // A first byte 0x80 means four bytes follow; any other first byte is the value (0x81..0xFF are 129..255).
    int32_t readInt()
    {
        // The one-byte form, nearly every count and small value, without a call.
        if (_offset < _input.size() && _input[_offset] != 0x80) return _input[_offset++];
        return readLongInt();
    }
    double readFloat();
    // Any non-zero byte is true.
    bool readBool();
    std::optional<Bytes> readBytes();
    // None (the integer 0) reads as nullopt.
    std::optional<std::vector<int32_t>> readIntArray();
    std::optional<std::vector<double>> readFloatArray();
    // The same into a container whose room is kept; false for none (the container is then emptied or, for the
    // byte string, reset).
    void readBytes(std::optional<Bytes>& out);
    bool readIntArray(std::vector<int32_t>& out);
    bool readFloatArray(std::vector<double>& out);
    uint16_t readClassId();

    size_t offset() const { return _offset; }
    size_t remaining() const { return _input.size() - _offset; }

private:
    void need(size_t count, const char* what) const;
    // readInt past its one-byte form: the five-byte form, or the end of the input.
    int32_t readLongInt();
    // The element count of an array or byte string (-1 for none), checked against the bytes left.
    int32_t readCount(size_t minElementSize, const char* what);

    std::span<const uint8_t> _input;
    size_t _offset = 0;
};

} // namespace platform::serial
