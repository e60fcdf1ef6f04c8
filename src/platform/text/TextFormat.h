#pragma once
// Character and paragraph attributes of text in a text field. Every attribute is optional: an unset one keeps
// the field's current value when the format is applied (setTextFormat, defaultTextFormat merge).

#include <cstdint>
#include <optional>
#include <string>

namespace platform::text {

class TextFormat {
public:
    inline static const std::string ALIGN_LEFT = "left";
    inline static const std::string ALIGN_CENTER = "center";
    inline static const std::string ALIGN_RIGHT = "right";
    inline static const std::string ALIGN_JUSTIFY = "justify";

    TextFormat() = default;
    TextFormat(std::optional<std::string> font, std::optional<double> size = std::nullopt,
               std::optional<uint32_t> color = std::nullopt)
        : font(std::move(font)), size(size), color(color)
    {
    }

    std::optional<std::string> font; // family name
    std::optional<double> size; // pixels
    std::optional<uint32_t> color; // 0xRRGGBB
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<std::string> align; // ALIGN_*
    std::optional<double> leading; // extra pixels between lines

    // The attributes set in `other` replace ours.
    void merge(const TextFormat& other);
    bool operator==(const TextFormat& other) const = default;

    // Every attribute set: the format a new field starts from (DejaVu Sans 12 px, black, left aligned).
    static TextFormat defaults();
};

} // namespace platform::text
