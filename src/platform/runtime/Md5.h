#pragma once
// MD5 digests as 32 lower-case hex digits (names of packaged files, the bitmap-font descriptors).

#include <string>
#include <string_view>

namespace platform::runtime {

class Md5 {
public:
    // The digest of the bytes of `data` (a text is taken as its UTF-8 bytes).
    static std::string hex(std::string_view data);
};

} // namespace platform::runtime
