// MD5, Base64 and URL encoding against known values.
#include "platform/runtime/Base64.h"
#include "platform/runtime/Md5.h"
#include "platform/runtime/UrlEncoding.h"

#include <gtest/gtest.h>

#include <string>

using platform::runtime::Base64;
using platform::runtime::Md5;
using platform::runtime::UrlEncoding;

TEST(Md5Test, KnownDigestsInLowerCaseHex)
{
    // The data is a std::string rather than a C string so that a case can hold a zero byte: the
    // last row builds its two bytes with an explicit length, where a plain literal would end at
    // the first.
    struct Case {
        std::string data;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {std::string("\0\xff", 2), "d07d34efac6328007ad67c7e0a985e00"}, // bytes, not a C string
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(Md5::hex(c.data), c.digest);
    }
}

TEST(Base64Test, EncodesPaddedAndDecodesWithOrWithoutPadding)
{
    struct Case {
        std::string bytes;
        const char* text;
    };
    // One input byte gives two characters and "==", two bytes give three characters and "=", and
    // three bytes give four with no padding. The last row reaches both symbols of the alphabet: FB
    // FF splits into the six-bit groups 62, 63 and 60, which are '+', '/' and '8'.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe\x80", 4), "AP/+gA=="},
        {"\xfb\xff", "+/8="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Base64::encode(c.bytes), c.text);
        EXPECT_EQ(Base64::decode(c.text), c.bytes);
        // Strips the padding so that "Zg==" is also decoded as "Zg"; both forms must give back the
        // same byte.
        std::string unpadded = c.text;
        while (!unpadded.empty() && unpadded.back() == '=') unpadded.pop_back();
        EXPECT_EQ(Base64::decode(unpadded), c.bytes);
    }
    // Each text breaks one rule: a lone character, alone or after a full group of four, carries
    // only six bits and cannot make a byte; a space or '!' is not in the alphabet; and '=' may
    // stand only at the end.
    const char* bad[] = {"Z", "Zm9vY", "Zm 9v", "Zm9v!", "Zg==Zg==", "=Zg"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Base64::decode(text).has_value());
    }
}

TEST(UrlEncodingTest, EveryByteIsKeptOrPercentEncoded)
{
    // The bytes between 0x21 and 0x7E that are encoded all the same.
    const std::string encodedSet = "\"#$%&+,/:;<=>?@[\\]^`{|}~";
    // Guards the list against a slip in its escapes. Of the 94 bytes from 0x21 to 0x7E, 24 are
    // encoded, which leaves 70 kept: 62 letters and digits and the eight marks !'()*-._
    ASSERT_EQ(encodedSet.size(), 24u);
    static const char HEX[] = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        std::string in(1, static_cast<char>(b));
        // A space is 0x20, just below the range, so it becomes "%20" and not '+'.
        bool kept = b >= 0x21 && b <= 0x7E && encodedSet.find(static_cast<char>(b)) == std::string::npos;
        // The high four bits pick the first digit and the low four the second: 0x7E gives HEX[7]
        // and HEX[14], so "%7E".
        std::string expected = kept ? in : std::string("%") + HEX[b >> 4] + HEX[b & 0xF];
        EXPECT_EQ(UrlEncoding::encode(in), expected);
        EXPECT_EQ(UrlEncoding::isKept(static_cast<unsigned char>(b)), kept);
    }
    struct Case {
        std::string text;
        const char* encoded;
    };
    const Case cases[] = {
        {"a b~c", "a%20b%7Ec"},
        {"!'()*-._", "!'()*-._"},
        {"AZaz09", "AZaz09"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"k=v&x=1+2", "k%3Dv%26x%3D1%2B2"},
        {"http://h/p?q#f", "http%3A%2F%2Fh%2Fp%3Fq%23f"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UrlEncoding::encode(c.text), c.encoded);
    }
}
