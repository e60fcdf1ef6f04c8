#pragma once
// Percent-encoding of query values and peer messages: the text's UTF-8 bytes, each byte 0x21..0x7E copied
// unless it is one of  " # $ % & + , / : ; < = > ? @ [ \ ] ^ ` { | } ~  and every other byte (space, controls,
// 0x7F and above, those 24) written as "%" and two upper-case hex digits. Space is "%20", never "+".

#include <string>
#include <string_view>

namespace platform::runtime {

class UrlEncoding {
public:
    static std::string encode(std::string_view text);
    // True for the bytes that encode() copies as they are.
    static bool isKept(unsigned char byte);
};

} // namespace platform::runtime
