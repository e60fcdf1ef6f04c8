/*
 * Finds playable sounds and caches them by the caller's key, collects the service's list of
 * available sounds, and plays one preview at a time. init has to run before locations are built,
 * because pathTo joins keys to the static base paths that init sets. get creates a sound and has
 * loadFromAppPackage fill it from a packaged file named after the sound's full location. preview
 * builds its location with pathTo too, but requests it and starts playback from the completion
 * event.
 */
#include "assets/SoundLibrary.h"

#include "app/Builder.h"
#include "app/Config.h"
#include "platform/assets/Assets.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/net/URLRequest.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Md5.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"

#include <exception>

namespace assets {

using platform::assets::Assets;
using platform::assets::AssetType;
using platform::events::Event;
using platform::events::IOErrorEvent;
using platform::runtime::Json;
using server::RESTClientEvent;

SoundLibrary::~SoundLibrary()
{
    // previewSound is shared and may outlive the library, so its listeners, which are bound to
    // this object, are detached first.
    removePreviewListeners();
}

void SoundLibrary::init()
{
    // A list that already has entries ends the call before the base paths too, so calling init
    // again does not pick up a changed configuration.
    if (!available.empty()) return;
    if (app::Builder::playOnly) {
        QLOG("Skip sound list loading, no editor available");
    } else {
        QLOG("load sound assets");
        auto client = server::RESTClient::create("asset_sound");
        // Both outcomes go to one handler, which tells them apart by the shape of the reply.
        client->addEventListener(RESTClientEvent::SUCCESS, this, &SoundLibrary::loadHandler);
        client->addEventListener(RESTClientEvent::FAILURE, this, &SoundLibrary::loadHandler);
        // The client holds itself until its reply is in; a library gone by then is skipped.
        client->invoke("list");
    }
    // An absent setting stays absent instead of becoming a bare "/assets/sound/"; pathTo then
    // returns a Legacy key without a prefix.
    auto assets = app::Config::getKey(app::Config::ASSETS);
    assetPath = assets ? std::optional<std::string>(*assets + "/assets/sound/") : std::nullopt;
    audioAssetPath = app::Config::getKey(app::Config::ASSETS_AUDIO);
    audioUploadAssetPath = app::Config::getKey(app::Config::ASSETS_AUDIO_UPLOAD);
}

void SoundLibrary::loadHandler(RESTClientEvent& event)
{
    QLOG("sound assets loaded");
    // Failures arrive here as well; a reply that is not an array leaves the list as it was.
    if (!event.response.is_array()) return;
    for (const auto& element : event.response) available.push_back(element);
}

std::string SoundLibrary::pathTo(const std::string& key, SoundType type)
{
    // Only Upload inserts a separator. With base "B" and key "k", Upload gives "B/k" but S3 gives
    // "Bk", so the S3 base or the key has to bring its own slash.
    switch (type) {
    case SoundType::URL:
        return key;
    case SoundType::S3:
        return audioAssetPath.value_or("") + key;
    case SoundType::Legacy:
        return assetPath.value_or("") + key;
    case SoundType::Upload:
        return audioUploadAssetPath.value_or("") + "/" + key;
    case SoundType::Unknown:
        break;
    }
    QLOG("ERROR! cannot find path to unknown sound type");
    return key;
}

QuarvelSoundPtr SoundLibrary::get(const std::string& key, bool isMusic, SoundType type)
{
    QLOG("fetching sound:", key, " isMusic:", isMusic ? "true" : "false", " soundType:", soundTypeName(type));
    // The key alone identifies a cached sound. A later call with another type or isMusic gets the
    // object made by the first call.
    auto found = sounds.find(key);
    if (found != sounds.end()) return found->second;
    auto sound = QuarvelSound::create();
    // Stored before the load is tried, so a failure is remembered and the package is not searched
    // again for this key until unloadAll.
    sounds[key] = sound;
    if (loadFromAppPackage(key, sound, isMusic, type)) return sound;
    QLOG("ERROR - native target missing sound asset:", key);
    sound->state = SoundState::Failed;
    return sound;
}

bool SoundLibrary::loadFromAppPackage(const std::string& key, const QuarvelSoundPtr& sound, bool isMusic,
                                      SoundType type)
{
    if (!app::Builder::bundled) return false;
    std::string url;
    // Matches "http" anywhere in the key, not just at its start; such a key is taken as the full
    // location whatever its type.
    if (key.find("http") != std::string::npos) {
        QLOG("use sound hash key as is:", key);
        url = key;
    } else {
        url = pathTo(key, type);
        QLOG("add full path to sound hash:", url);
    }
    // The digest covers the whole location, base path included, so a packaged copy is found only
    // if it was named from exactly the same string. Both extensions belong to the name: digest D
    // gives "D.mp3.ogg".
    const std::string file = platform::runtime::Md5::hex(url) + ".mp3" + ".ogg";
    const std::string id = "assets/" + file;
    QLOG("check cache :", file, " for url:", key);
    if (!Assets::exists(id, AssetType::SOUND)) {
        QLOG("SOUND ASSET CACHE MISS:", file);
        return false;
    }
    QLOG("SOUND ASSET CACHE HIT:", file);
    try {
        if (isMusic) {
            QLOG("music loading from disk.");
            sound->state = SoundState::Loading;
            // The callbacks hold the sound weakly, so a pending load does not keep it alive. If
            // every owner has dropped it by then, for example after unloadAll, the result is
            // ignored.
            std::weak_ptr<QuarvelSound> weak = sound;
            Assets::loadMusic(id)
                .onComplete([weak](const platform::media::SoundPtr& loaded) {
                    auto target = weak.lock();
                    if (!target) return;
                    QLOG("Music future complete.");
                    if (!loaded) {
                        QLOG("Sound future failed.");
                        target->state = SoundState::Failed;
                        return;
                    }
                    // Stored before onLoad is called, so the loaded sound is already in place
                    // there. Success sets no state here; that is left to onLoad.
                    target->sound = loaded;
                    target->onLoad();
                })
                .onError([weak](const std::string& error) {
                    auto target = weak.lock();
                    if (!target) return;
                    QLOG("Sound future failed.");
                    QLOG(error);
                    target->state = SoundState::Failed;
                });
        } else {
            QLOG("sound loading from disk.");
            auto loaded = Assets::getSound(id);
            // Turning a null result into an exception sends it through the same failure path as a
            // load that throws.
            if (!loaded) throw std::runtime_error("the packaged copy is no sound");
            sound->sound = loaded;
            sound->state = SoundState::Ready;
        }
    } catch (const std::exception& e) {
        QLOG("unable to load sound file:", key, " (", e.what(), ")");
        sound->state = SoundState::Failed;
        return false;
    }
    // Music may still have no sound at this point, hence the "null" text. For music, true means
    // only that the load has started; a later failure shows in the sound's state.
    QLOG("sound loaded from disk:", sound->sound ? sound->sound->toString() : std::string("null"));
    return true;
}

void SoundLibrary::preview(const std::string& key, SoundType type, int /*volume*/)
{
    const std::string url = pathTo(key, type);
    QLOG("Preview sound: ", platform::net::URLRequest::withoutQuery(url));
    // Must come before previewSound is replaced, since stopPreview detaches the listeners from the
    // sound it points at. Otherwise an older preview that finished late would still call
    // previewLoaded.
    stopPreview();
    previewSound = platform::media::Sound::create();
    // Both listeners are attached before load so that no outcome can be missed.
    previewSound->addEventListener(Event::COMPLETE, this, &SoundLibrary::previewLoaded);
    previewSound->addEventListener(IOErrorEvent::IO_ERROR, this, &SoundLibrary::previewFailed);
    if (!previewSound->load(platform::net::URLRequest(url))) {
        // Nothing follows a refused request; say so now instead of waiting for ever.
        QLOG("Unable to preview file:", platform::net::URLRequest::withoutQuery(url), " (the address was refused)");
        removePreviewListeners();
    }
}

void SoundLibrary::previewLoaded(Event& /*event*/)
{
    QLOG("Preview load complete, playing");
    if (!previewSound) {
        QLOG("Error - unable to preview null sound");
        return;
    }
    // Keeps a single preview audible, even if a channel was started since stopPreview last ran.
    if (previewChannel) {
        QLOG("previous sound playing, stop it.");
        previewChannel->stop();
    }
    previewChannel = previewSound->play(0, 0, platform::media::SoundTransform());
    // One load gives one playback. The sound stays in previewSound, and a null channel from a
    // failed play is just logged.
    removePreviewListeners();
    QLOG("preview result: ", previewChannel ? "success" : "failed");
}

void SoundLibrary::previewFailed(IOErrorEvent& event)
{
    QLOG("Unable to preview file:", event.text());
}

// Leaves previewSound set and does nothing when it is null, so code that drops the sound has to
// call this first.
void SoundLibrary::removePreviewListeners()
{
    if (!previewSound) return;
    previewSound->removeEventListener(Event::COMPLETE, this, &SoundLibrary::previewLoaded);
    previewSound->removeEventListener(IOErrorEvent::IO_ERROR, this, &SoundLibrary::previewFailed);
}

void SoundLibrary::stopPreview()
{
    if (previewSound) {
        removePreviewListeners();
        previewSound.reset();
    }
    if (previewChannel) {
        previewChannel->stop();
        previewChannel.reset();
    }
}

void SoundLibrary::unloadAll()
{
    // Callers may still hold these sounds, and clearing the map releases only the library's
    // references, so each one is stopped first. A later get for the same key makes a new object.
    for (auto& [key, sound] : sounds) sound->stop();
    sounds.clear();
}

} // namespace assets
