#pragma once
// The two request methods a URLRequest can carry.

#include <string>

namespace platform::net {

struct URLRequestMethod {
    inline static const std::string GET = "GET";
    inline static const std::string POST = "POST";
};

} // namespace platform::net
