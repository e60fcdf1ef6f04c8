#include "platform/runtime/Md5.h"

#include "platform/runtime/Log.h"

#include <openssl/evp.h>

namespace platform::runtime {

namespace {

// The digest's implementation, looked up once: EVP_md5() makes the library look it up again on every digest,
// which costs more than hashing a short name.
const EVP_MD* md5Digest()
{
    static const EVP_MD* const digest = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
        return fetched ? fetched : EVP_md5();
    }();
    return digest;
}

} // namespace

std::string Md5::hex(std::string_view data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, md5Digest(), nullptr) != 1 || length != 16) {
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
