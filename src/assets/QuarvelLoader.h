#pragma once
// One queued image request of an AssetLoader: a display loader carrying the path as queued, the tag the image
// is handed out under, and whether it goes to the cache shared by every loader.

#include "platform/net/Loader.h"

#include <memory>
#include <string>

namespace assets {

class QuarvelLoader : public platform::net::Loader {
public:
    QuarvelLoader(std::string url, std::string tag, bool cache) : url(std::move(url)), tag(std::move(tag)), cache(cache)
    {
    }
    static std::shared_ptr<QuarvelLoader> create(std::string url, std::string tag, bool cache)
    {
        return std::make_shared<QuarvelLoader>(std::move(url), std::move(tag), cache);
    }

    // Starts the framework load; false (logged) for an address that cannot be fetched.
    bool load(const platform::net::URLRequest& request, const platform::net::LoaderContext* context)
    {
        return Loader::load(request, context);
    }

    const std::string url;
    const std::string tag;
    const bool cache;
};

using QuarvelLoaderPtr = std::shared_ptr<QuarvelLoader>;

} // namespace assets
