/*
 * Builds a POST body in one of two forms; isBinary records which, and RESTClient::invoke sends
 * only the member that this flag selects.
 */
#include "server/PostData.h"

namespace server {

std::shared_ptr<PostData> PostData::fromBytes(platform::net::ByteArray bytes)
{
    auto data = std::make_shared<PostData>();
    data->bytes = std::move(bytes);
    data->isBinary = true;
    return data;
}

std::shared_ptr<PostData> PostData::fromUrlVars(platform::net::URLVariables urlVars)
{
    auto data = std::make_shared<PostData>();
    data->urlVars = std::move(urlVars);
    data->isBinary = false;
    return data;
}

} // namespace server
