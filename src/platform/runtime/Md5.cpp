#include "platform/runtime/Md5.h"

#include "platform/runtime/Log.h"

#include <openssl/evp.h>

namespace platform::runtime {

std::string Md5::hex(std::string_view data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1 || length != 16) {
        QLOG("ERROR: MD5 is not available from the crypto library");
        return {};
    }
    static const char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(HEX[digest[i] >> 4]);
        text.push_back(HEX[digest[i] & 0xF]);
    }
    return text;
}

} // namespace platform::runtime
