#pragma once
// The URL encoding of texts handed to the hosting page: every byte outside 0x21..0x7E, and these 24 bytes
// inside it: " # $ % & + , / : ; < = > ? @ [ \ ] ^ ` { | } ~, become "%" and two upper-case hex digits.

#include <string>
#include <string_view>

namespace platform::serial {

class UrlEncoding {
public:
    static std::string encode(std::string_view text);
};

} // namespace platform::serial
