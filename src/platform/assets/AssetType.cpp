/*
 * Converts asset kinds to and from their manifest names, derives a kind from a file path, and
 * decides whether a stored kind satisfies a requested one. Both name directions read one table, so
 * a name that is written out can also be read back. No function changes shared state, so calls may
 * come in any order.
 */
#include "platform/assets/AssetType.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace platform::assets {

namespace {
// A kind added to the enum needs a row here; without one it is written as "BINARY" and its own
// name is not recognised.
constexpr std::array<std::pair<AssetType, const char*>, 6> NAMES{{{AssetType::BINARY, "BINARY"},
                                                                  {AssetType::FONT, "FONT"},
                                                                  {AssetType::IMAGE, "IMAGE"},
                                                                  {AssetType::MUSIC, "MUSIC"},
                                                                  {AssetType::SOUND, "SOUND"},
                                                                  {AssetType::TEXT, "TEXT"}}};
} // namespace

std::string assetTypeName(AssetType type)
{
    for (const auto& [t, name] : NAMES)
        if (t == type) return name;
    return "BINARY";
}

std::optional<AssetType> assetTypeFromName(std::string_view name)
{
    // The comparison is exact, including case: "IMAGE" is found, "image" gives nullopt.
    for (const auto& [t, n] : NAMES)
        if (name == n) return t;
    return std::nullopt;
}

AssetType assetTypeFromPath(std::string_view path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name, so "pack.v2/readme" has no extension
    // and is BINARY.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return AssetType::BINARY;
    std::string ext(path.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // No extension yields MUSIC. An "ogg" file counts as SOUND unless the manifest names it MUSIC,
    // which assetTypeMatches evens out.
    static const std::pair<const char*, AssetType> byExtension[] = {
        {"png", AssetType::IMAGE}, {"jpg", AssetType::IMAGE}, {"jpeg", AssetType::IMAGE}, {"gif", AssetType::IMAGE},
        {"bmp", AssetType::IMAGE}, {"ogg", AssetType::SOUND}, {"mp3", AssetType::SOUND},  {"wav", AssetType::SOUND},
        {"ttf", AssetType::FONT},  {"otf", AssetType::FONT},  {"txt", AssetType::TEXT},   {"json", AssetType::TEXT},
        {"xml", AssetType::TEXT},  {"fnt", AssetType::TEXT},  {"csv", AssetType::TEXT},   {"html", AssetType::TEXT}};
    for (const auto& [e, type] : byExtension)
        if (ext == e) return type;
    return AssetType::BINARY;
}

bool assetTypeMatches(AssetType stored, AssetType requested)
{
    // The rule is one-sided: a stored BINARY does not answer a request for IMAGE.
    if (requested == AssetType::BINARY || stored == requested) return true;
    auto audio = [](AssetType t) { return t == AssetType::SOUND || t == AssetType::MUSIC; };
    return audio(stored) && audio(requested);
}

} // namespace platform::assets
