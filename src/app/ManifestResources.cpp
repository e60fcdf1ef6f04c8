/*
 * Settles the asset root first, then derives the font files and the default library's manifest
 * path from it by plain concatenation, which is why the root has to end in a slash.
 */
#include "app/ManifestResources.h"

#include "platform/app/Application.h"
#include "platform/runtime/Log.h"
#include "platform/text/Font.h"

namespace app {

void ManifestResources::init(const nlohmann::ordered_json* config)
{
    // Emptied first, so that a repeated init does not list "default" twice.
    preloadLibraries.clear();
    preloadLibraryNames.clear();
    std::string rootPath;
    bool haveRoot = false;
    if (config && config->is_object() && config->contains("rootPath")) {
        const auto& value = (*config)["rootPath"];
        if (value.is_string()) {
            rootPath = value.get<std::string>();
            haveRoot = true;
        } else if (!value.is_null()) {
            // Other values are used as their JSON text, so 5 becomes "5"; null counts as absent.
            rootPath = value.dump();
            haveRoot = true;
        }
    }
    if (!haveRoot) rootPath = platform::app::Application::basePath();
    defaultRootPath = rootPath;

    for (const auto& font : FONT_ASSETS) platform::text::Font::registerFont(rootPath + font.path, font.fontName);

    libraryPaths["default"] = rootPath + "manifest/default.json";
    // No library is built in: "default" is loaded from its manifest by the preloader.
    preloadLibraryNames.push_back("default");
}

} // namespace app
