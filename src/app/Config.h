#pragma once
// The runtime configuration: the packaged XML file "assets/config/config.txt", read once at start-up by the
// application controller, then answered key by key to the whole program through the class-wide getKey. Every
// Config object shares the one parsed document.

#include "platform/events/EventDispatcher.h"

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>

namespace platform::events {
class IOErrorEvent;
class SecurityErrorEvent;
} // namespace platform::events

namespace app {

class Config : public platform::events::EventDispatcher {
public:
    // Asset id of the file.
    static inline const std::string FILE = "assets/config/config.txt";

    // The keys the program reads.
    static inline const std::string SERVICES = "servicesURL";
    static inline const std::string ASSETS = "assetURL";
    static inline const std::string ASSETS_AUDIO = "audioAssetURL";
    static inline const std::string ASSETS_AUDIO_UPLOAD = "audioUploadURL";
    static inline const std::string PLATFORM = "platform";
    static inline const std::string GAME_ID = "gameId";
    static inline const std::string MODE = "mode";

    // Values of the "platform" key.
    static inline const std::string PLATFORM_DESKTOP = "desktop";
    static inline const std::string PLATFORM_IOS = "ios";
    static inline const std::string PLATFORM_ANDROID = "android";

    static std::shared_ptr<Config> create() { return std::make_shared<Config>(); }
    Config() = default;

    // Reads and parses the file, then dispatches "complete" before returning (also when the file is missing or
    // is not XML: start-up never stops at the configuration). Add the "complete" listener first.
    void load();

    // The value of a key (the text of the last root child element of that name, as written), or `defaultValue`
    // when the file holds none. Before a load has parsed a file: logged, and absent even with a default.
    static std::optional<std::string> getKey(const std::string& key,
                                             const std::optional<std::string>& defaultValue = std::nullopt);

    // True in this build whatever the file says.
    static bool get_isWeb() { return true; }
    static bool get_isDesktop() { return getKey(PLATFORM) == PLATFORM_DESKTOP; }
    static bool get_isIOS() { return getKey(PLATFORM) == PLATFORM_IOS; }
    static bool get_isAndroid() { return getKey(PLATFORM) == PLATFORM_ANDROID; }
    static bool isMobile() { return get_isIOS() || get_isAndroid(); }

    // The load's failure handlers: one log line each, then "complete" all the same.
    void ioErrorHandler(platform::events::IOErrorEvent& event);
    void securityErrorHandler(platform::events::SecurityErrorEvent& event);

    // Whether a document has been loaded (tests).
    static bool isLoaded() { return static_cast<bool>(config); }
    // Forgets the document, as at program start (tests).
    static void reset();

private:
    void dispatchComplete();

    // The parsed document, absent until a load has parsed the file; shared by every Config.
    static inline std::shared_ptr<pugi::xml_document> config;
    // Its root element: the document's first node when that is an element, else null (then no key is found).
    static inline pugi::xml_node root;
};

} // namespace app
