/*
 * Answers the labels' requests for font files, choosing between a packaged copy, the asset host
 * and the program's copy of the kit font. install plants fetch as the labels' hook; fetch sends
 * page images through an AssetLoader and other files through a URLLoader, and both report through
 * done. A loader sits in a shared in-flight list while it works, and its listeners first take it
 * out of there, so a second event, or one after a reset, finds nothing and stops. Failures go to
 * fallBack, which picks the kit copy or the error.
 */
#include "assets/BitmapFontSource.h"

#include "app/Builder.h"
#include "app/Config.h"
#include "assets/AssetLoader.h"
#include "platform/app/LoopQueue.h"
#include "platform/assets/Assets.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/events/SecurityErrorEvent.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLRequest.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Md5.h"
#include "platform/runtime/RuntimeContext.h"

#include <algorithm>
#include <vector>

namespace assets {

using components::BitmapLabel;
using platform::app::LoopQueue;
using platform::assets::Assets;
using platform::events::Event;
using platform::events::Listener;

namespace {

// The hash covers the whole path, extension included, so the page and the descriptor of one font
// get unrelated names. The extension is kept from the last dot: "f/a.xml" becomes "assets/", 32
// hex digits and ".xml", while a path without a dot gets no extension.
std::string packagedFontName(const std::string& path)
{
    const auto dot = path.rfind('.');
    return "assets/" + platform::runtime::Md5::hex(path) + (dot == std::string::npos ? "" : path.substr(dot));
}

// Posts the answer so that done runs in a later loop turn even when the bytes are already at hand.
// The lambda is mutable so that the bytes can be moved into done rather than copied.
void deliverLater(BitmapLabel::FetchDone done, std::optional<std::string> bytes, std::string error)
{
    LoopQueue::post([done = std::move(done), bytes = std::move(bytes), error = std::move(error)]() mutable {
        done(std::move(bytes), error);
    });
}

// The loaders of the font files being fetched. They are held here, not by their own listeners (a loader and
// its listener holding each other would outlive a run that ends with the fetch in flight); the run's end
// drops whatever is still waiting.
std::vector<std::shared_ptr<platform::events::EventDispatcher>>& fontFetchesInFlight()
{
    static std::vector<std::shared_ptr<platform::events::EventDispatcher>> loaders;
    // The static initialiser adds the reset hook on the first call and not again; the list itself
    // outlives a reset and is just emptied.
    static const bool hooked = [] {
        platform::runtime::RuntimeContext::addResetHook([] { fontFetchesInFlight().clear(); });
        return true;
    }();
    (void)hooked;
    return loaders;
}

// Takes `loader` out of the fetches in flight; null when it is no longer there.
template <typename T> std::shared_ptr<T> endFontFetch(const T* loader)
{
    // The address is a key that is compared, not followed, so a listener may pass it after the
    // loader has gone. The returned pointer keeps the loader alive until the caller has finished
    // with it.
    auto& loaders = fontFetchesInFlight();
    auto it = std::find_if(loaders.begin(), loaders.end(), [loader](const auto& held) { return held.get() == loader; });
    if (it == loaders.end()) return nullptr;
    auto found = std::static_pointer_cast<T>(*it);
    loaders.erase(it);
    return found;
}

} // namespace

void BitmapFontSource::install()
{
    BitmapLabel::assetURL = app::Config::getKey(app::Config::ASSETS).value_or("");
    BitmapLabel::fetch = &BitmapFontSource::fetch;
}

void BitmapFontSource::fetch(const std::string& path, BitmapLabel::FetchDone done)
{
    // The size is tested first: for a path under four characters the start position would wrap
    // round and compare would throw.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0)
        fetchImage(path, std::move(done));
    else
        fetchDescriptor(path, std::move(done));
}

void BitmapFontSource::fetchImage(const std::string& path, BitmapLabel::FetchDone done)
{
    // A packaged page goes to the label as the bytes it is stored as: decoding it through the image queue only to
    // encode it again for the label was most of an exported start's time.
    if (app::Builder::bundled) {
        const std::string name = packagedFontName(path);
        if (Assets::exists(name))
            if (auto bytes = Assets::getBytes(name)) {
                deliverLater(std::move(done), std::string(bytes->begin(), bytes->end()), "");
                return;
            }
    }
    auto loader = AssetLoader::create();
    loader->enqueue(path, FONT_TAG);
    // Listed before load, since completion can come inside that call and the listener gives up on
    // a loader that is not in the list.
    fontFetchesInFlight().push_back(loader);
    loader->addEventListener(AssetLoader::LOAD_COMPLETE, Listener::function([raw = loader.get(), path, done](Event&) {
                                 auto self = endFontFetch(raw);
                                 if (!self) return;
                                 // getBitmapData answers a missing image with a red placeholder,
                                 // so the tag is tested first; otherwise the placeholder would be
                                 // delivered as the font page.
                                 if (!self->hasBitmapData(FONT_TAG)) {
                                     fallBack(path, "the asset host gave no page image", done);
                                 } else {
                                     auto bitmap = self->getBitmapData(FONT_TAG);
                                     auto png = bitmap->encodePNG(bitmap->rect(), true);
                                     deliverLater(done, std::string(png.begin(), png.end()), "");
                                 }
                                 self->cleanup();
                             }));
    loader->load();
}

void BitmapFontSource::fetchDescriptor(const std::string& path, BitmapLabel::FetchDone done)
{
    if (app::Builder::bundled) {
        const std::string name = packagedFontName(path);
        // substr(7) drops the seven characters of "assets/" from the logged name.
        QLOG("check cache :", name.substr(7), " for url:", path);
        if (Assets::exists(name, platform::assets::AssetType::TEXT)) {
            auto text = Assets::getText(name);
            if (text) {
                QLOG("font xml cache hit:", *text);
                deliverLater(std::move(done), std::move(text), "");
                return;
            }
        }
        QLOG("font xml cache miss:", name.substr(7), " => null");
    }
    const std::string base = app::Config::getKey(app::Config::ASSETS).value_or(BitmapLabel::assetURL);
    auto loader = platform::net::URLLoader::create();
    fontFetchesInFlight().push_back(loader);
    // Shared by the three listeners below. The first event takes the loader off the list, so one
    // fetch reports once. Absent bytes mean failure, while an empty file is a success with an
    // empty string.
    auto finish = [raw = loader.get(), path, done](std::optional<std::string> bytes, const std::string& error) {
        auto keep = endFontFetch(raw);
        if (!keep) return;
        keep->removeAllEventListeners();
        if (bytes)
            done(std::move(bytes), "");
        else
            fallBack(path, error, done);
    };
    loader->addEventListener(Event::COMPLETE, Listener::function([finish, raw = loader.get()](Event&) {
                                 finish(raw->data() ? *raw->data() : std::string(), "");
                             }));
    loader->addEventListener(platform::events::IOErrorEvent::IO_ERROR,
                             Listener::function([finish](Event& e) { finish(std::nullopt, e.toString()); }));
    loader->addEventListener(platform::events::SecurityErrorEvent::SECURITY_ERROR,
                             Listener::function([finish](Event& e) { finish(std::nullopt, e.toString()); }));
    if (!loader->load(platform::net::URLRequest(base + path))) {
        QLOG("Unable to load font def.");
        // Taking the loader out and stripping its listeners leaves fallBack as the single source
        // of the answer.
        endFontFetch(loader.get());
        loader->removeAllEventListeners();
        fallBack(path, "the font address was refused", std::move(done));
    }
}

void BitmapFontSource::fallBack(const std::string& path, const std::string& error, BitmapLabel::FetchDone done)
{
    // Without a dot rfind gives npos, and adding 1 wraps to 0, so the whole path then counts as
    // the extension.
    const std::string extension = path.substr(path.rfind('.') + 1);
    const std::string name = packagedFontName(path);
    // Just the kit font's own path qualifies: the failure of another font reaches the label as an
    // error without bytes, not as glyphs of the wrong font.
    if (path == BitmapLabel::fontPath(KIT_FONT, extension) && Assets::exists(name)) {
        auto bytes = Assets::getBytes(name);
        if (bytes) {
            QLOG("font file ", path, " not available (", error, "); using the program's own copy");
            deliverLater(std::move(done), std::string(bytes->begin(), bytes->end()), "");
            return;
        }
    }
    deliverLater(std::move(done), std::nullopt, error);
}

} // namespace assets
