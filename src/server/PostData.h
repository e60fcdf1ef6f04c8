#pragma once
// The body of a POST to the service: raw bytes ("application/octet-stream", a PNG or a sound file) or named
// form variables ("application/x-www-form-urlencoded"). Made only through the two factories.

#include "platform/net/ByteArray.h"
#include "platform/net/URLVariables.h"

#include <memory>

namespace server {

class PostData {
public:
    static std::shared_ptr<PostData> fromBytes(platform::net::ByteArray bytes);
    static std::shared_ptr<PostData> fromUrlVars(platform::net::URLVariables urlVars);

    PostData() = default;

    platform::net::ByteArray bytes;
    platform::net::URLVariables urlVars;
    bool isBinary = false;
};

using PostDataPtr = std::shared_ptr<PostData>;

} // namespace server
