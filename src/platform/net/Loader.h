#pragma once
// A display object that fetches one image by URL, decodes it (PNG, JPEG and the other formats SDL_image
// reads) and shows it as its only child, a Bitmap. Results go out on contentLoaderInfo() in a later loop
// iteration, never inside load(); with nobody listening a failure is simply dropped. A new load replaces the
// one in flight, whose result is then ignored. Must be held by a shared_ptr (create()).

#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/net/LoaderContext.h"
#include "platform/net/LoaderInfo.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLRequest.h"

#include <memory>

namespace platform::net {

class Loader : public platform::display::DisplayObjectContainer {
public:
    static std::shared_ptr<Loader> create() { return std::make_shared<Loader>(); }
    Loader();
    ~Loader() override;

    // Throws platform::runtime::Error for an address that cannot be fetched (see URLLoader::load).
    // False when the request is refused (as URLLoader::load refuses it; logged, nothing follows).
    bool load(const URLRequest& request, const LoaderContext* context = nullptr);
    // Drops the content (and forgets a load in flight).
    void unload();

    const LoaderInfoPtr& contentLoaderInfo() const { return _info; }
    // The decoded image, null until a load completed.
    const std::shared_ptr<platform::display::Bitmap>& content() const { return _content; }

private:
    void onProgress(platform::events::Event& event);
    void onStatus(platform::events::Event& event);
    void onComplete(platform::events::Event& event);
    void onFailed(platform::events::Event& event);
    void dropTransfer();

    LoaderInfoPtr _info;
    URLLoaderPtr _transfer;
    std::shared_ptr<platform::display::Bitmap> _content;
};

using LoaderPtr = std::shared_ptr<Loader>;

} // namespace platform::net
