#pragma once
// A raw byte buffer: the body of a binary POST (PNG or sound bytes) and the bytes of a fetched file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

class ByteArray {
public:
    ByteArray() = default;
    explicit ByteArray(std::vector<uint8_t> bytes) : _bytes(std::move(bytes)) { }
    static ByteArray fromString(std::string_view text);

    size_t length() const { return _bytes.size(); }
    bool isEmpty() const { return _bytes.empty(); }
    const std::vector<uint8_t>& bytes() const { return _bytes; }
    std::vector<uint8_t>& bytes() { return _bytes; }
    const uint8_t* data() const { return _bytes.data(); }

    void writeBytes(const uint8_t* bytes, size_t count);
    void writeUTFBytes(std::string_view text);
    void clear() { _bytes.clear(); }

    // The bytes as they are, read as text.
    std::string toString() const;

    bool operator==(const ByteArray& other) const = default;

private:
    std::vector<uint8_t> _bytes;
};

} // namespace platform::net
