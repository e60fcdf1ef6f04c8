#pragma once
// The names under which an exported game carries each packaged copy, made by the client's own functions (the
// request URL of the REST client, the sprite-sheet path of an entity class, the sound library's locations, the
// bitmap-font label's font paths) so that what the packager writes is exactly what the program looks up. The
// REST names need the runtime configuration loaded (servicesURL); the sound names need the sound library's
// base paths set as a play-only program sets them (SoundLibrary::init).

#include "assets/SoundType.h"

#include <string>

namespace packager {

class PackageNames {
public:
    // "assets/" + MD5 of the request URL (servicesURL, controller, action, record id, "auth_token=null") + ".json".
    static std::string reply(const std::string& controller, const std::string& action, int id);
    // The request URL itself, as the REST client builds it for a signed-out user.
    static std::string requestURL(const std::string& controller, const std::string& action, int id);
    // The path an entity class's sprite sheet is queued under, and its packaged name ("assets/" + MD5 + ".png").
    static std::string sheetPath(int authorId, int gameId, int classId);
    static std::string sheet(int authorId, int gameId, int classId);
    // The full location of a sound of the key and kind, and its packaged name ("assets/" + MD5 + ".mp3.ogg").
    static std::string soundLocation(const std::string& key, assets::SoundType type);
    static std::string sound(const std::string& key, assets::SoundType type);
    // A bitmap font's file ("xml" or "png") on the asset host, and its packaged name.
    static std::string fontPath(const std::string& font, const std::string& extension);
    static std::string font(const std::string& font, const std::string& extension);
};

} // namespace packager
