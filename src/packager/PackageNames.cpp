#include "packager/PackageNames.h"

#include "assets/SoundLibrary.h"
#include "components/BitmapLabel.h"
#include "core/EntityClass.h"
#include "platform/display/BitmapData.h"
#include "platform/runtime/Md5.h"
#include "server/RESTClient.h"

namespace packager {

std::string PackageNames::requestURL(const std::string& controller, const std::string& action, int id)
{
    auto client = server::RESTClient::create(controller, id);
    // The parameters the world, level and class loads invoke with: none (a null record).
    client->params = nullptr;
    std::string url = client->URL(action);
    client->cleanup();
    return url;
}

std::string PackageNames::reply(const std::string& controller, const std::string& action, int id)
{
    return server::RESTClient::packagedName(requestURL(controller, action, id), ".json");
}

std::string PackageNames::sheetPath(int authorId, int gameId, int classId)
{
    // The class builds the path from its own id, so a class of that id answers it.
    auto cls = core::EntityClass::create(platform::display::BitmapData::create(1, 1), 1);
    cls->set_id(classId);
    std::string path = cls->spriteSheetPath(authorId, gameId);
    cls->cleanup();
    return path;
}

std::string PackageNames::sheet(int authorId, int gameId, int classId)
{
    return server::RESTClient::packagedName(sheetPath(authorId, gameId, classId), ".png");
}

std::string PackageNames::soundLocation(const std::string& key, assets::SoundType type)
{
    return assets::SoundLibrary::pathTo(key, type);
}

std::string PackageNames::sound(const std::string& key, assets::SoundType type)
{
    // A key that already holds an address is hashed as it is, as the library does.
    const std::string location = key.find("http") != std::string::npos ? key : soundLocation(key, type);
    return server::RESTClient::packagedName(location, ".mp3.ogg");
}

std::string PackageNames::fontPath(const std::string& font, const std::string& extension)
{
    return components::BitmapLabel::fontPath(font, extension);
}

std::string PackageNames::font(const std::string& font, const std::string& extension)
{
    return server::RESTClient::packagedName(fontPath(font, extension), "." + extension);
}

} // namespace packager
