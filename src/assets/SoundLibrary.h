#pragma once
// The world's sounds: the service's sound list, the base paths of the three sound hosts, the cache of playable
// sounds by the caller's key, and the editor's single preview. Playable sounds come from the package of an
// exported game only; the preview is fetched by URL. One library per world (World::soundLib).

#include "assets/QuarvelSound.h"
#include "assets/SoundType.h"
#include "platform/events/Event.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"
#include "platform/runtime/Json.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace server {
class RESTClientEvent;
}
namespace platform::events {
class IOErrorEvent;
}

namespace assets {

class SoundLibrary : public std::enable_shared_from_this<SoundLibrary> {
public:
    static std::shared_ptr<SoundLibrary> create() { return std::make_shared<SoundLibrary>(); }
    SoundLibrary() = default;
    ~SoundLibrary();

    // Asks the service for its sound list (not while the program only plays, and only while the list is still
    // empty) and sets the three base paths from the configuration.
    void init();
    // The full location of a sound: the key itself for URL (and, logged, for Unknown), audioAssetPath + key for
    // S3, assetPath + key for Legacy, audioUploadAssetPath + "/" + key for Upload.
    static std::string pathTo(const std::string& key, SoundType type);
    // The cached sound of the key, or a new one filled from the package (Failed when there is no packaged copy;
    // it stays cached). A packaged non-music sound is Ready on return, music becomes Ready a frame later.
    QuarvelSoundPtr get(const std::string& key, bool isMusic, SoundType type);
    // Fills `sound` from the packaged copy "assets/" + MD5(full URL) + ".mp3.ogg"; true when one was found and
    // its load started without an error. False at once outside an exported game.
    bool loadFromAppPackage(const std::string& key, const QuarvelSoundPtr& sound, bool isMusic, SoundType type);

    // Stops the current preview and loads `key` from its location; it plays once loaded. The third argument
    // is accepted and not used.
    void preview(const std::string& key, SoundType type, int volume = 100);
    void stopPreview();
    // Called by the volume control and by the world's pause and play; they change nothing here.
    void previewVolume(int /*volume*/) { }
    void pause() { }
    void resume() { }
    // Stops every cached sound and empties the cache.
    void unloadAll();

    void loadHandler(server::RESTClientEvent& event);
    void previewLoaded(platform::events::Event& event);
    void previewFailed(platform::events::IOErrorEvent& event);

    // The elements of the service's sound list (opaque records), appended by loadHandler.
    platform::runtime::Json::Value available = platform::runtime::Json::Value::array();
    std::map<std::string, QuarvelSoundPtr> sounds;
    platform::media::SoundPtr previewSound;
    platform::media::SoundChannelPtr previewChannel;

    // Base paths, absent until init: assetURL + "/assets/sound/", audioAssetURL, audioUploadURL.
    static inline std::optional<std::string> assetPath;
    static inline std::optional<std::string> audioAssetPath;
    static inline std::optional<std::string> audioUploadAssetPath;

private:
    void removePreviewListeners();
};

using SoundLibraryPtr = std::shared_ptr<SoundLibrary>;

} // namespace assets
