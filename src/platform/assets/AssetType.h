#pragma once
// Kinds of packaged assets, named as in the manifest ("TEXT", "IMAGE", "SOUND" ...).

#include <optional>
#include <string>
#include <string_view>

namespace platform::assets {

enum class AssetType { BINARY, FONT, IMAGE, MUSIC, SOUND, TEXT };

std::string assetTypeName(AssetType type);
// The type of a manifest name; nullopt for a name that is none.
std::optional<AssetType> assetTypeFromName(std::string_view name);
// The type a file's last extension suggests: "x.mp3.ogg" is a SOUND, "a.json" TEXT, unknown ones BINARY.
AssetType assetTypeFromPath(std::string_view path);
// Whether an asset stored as `stored` answers a request for `requested`: BINARY asks for anything, SOUND and
// MUSIC stand for each other, otherwise the types must match.
bool assetTypeMatches(AssetType stored, AssetType requested);

} // namespace platform::assets
