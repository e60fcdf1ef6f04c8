#pragma once
// Where the packaged assets are: the asset root (the program file's directory unless the configuration names
// another), the path of each asset library's manifest, the libraries the preloader must load first, and the
// embedded fonts, registered at start.

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace app {

class ManifestResources {
public:
    // An embedded font: its file under the asset root and the name text fields ask for.
    struct FontAsset {
        std::string path;
        std::string fontName;
    };
    // Registered in this order.
    static inline const std::vector<FontAsset> FONT_ASSETS = {
        // The free Open DIN face stands in for the DIN face the games were designed with; the build packages it
        // beside the program and it answers to the original family name too.
        {"assets/fonts/OSP-DIN.ttf", "D-DIN"},
    };

    // Libraries that already exist when init runs (none on the desktop) and names of those to load first.
    static inline std::vector<std::string> preloadLibraries;
    static inline std::vector<std::string> preloadLibraryNames;
    // The asset root with a trailing "/", and the manifest path of each library by name.
    static inline std::string defaultRootPath;
    static inline std::map<std::string, std::string> libraryPaths;

    // `config` may be null; its "rootPath" text field replaces the program file's directory.
    static void init(const nlohmann::ordered_json* config);
};

} // namespace app
