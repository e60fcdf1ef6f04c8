#pragma once
// Fonts the text fields can use: faces registered from files (embedded fonts, through fontconfig's application
// fonts) and the fonts installed on the system (device fonts). Also owns the one pango font map and context
// the text layouts share (loop thread only).

#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _PangoContext PangoContext;

namespace platform::text {

enum class FontType { EMBEDDED, DEVICE };

class Font {
public:
    Font(std::string fontName, FontType type, std::string path = {}, std::string family = {})
        : _fontName(std::move(fontName)), _type(type), _path(std::move(path)), _family(std::move(family))
    {
    }

    const std::string& fontName() const { return _fontName; }
    FontType fontType() const { return _type; }
    // The file an embedded font came from; empty for device fonts.
    const std::string& path() const { return _path; }

    // Registers the face in the TrueType/OpenType file at `path`. Its name is `fontName` when given (the file's
    // family then answers to that name too), else the family in the file's name table. A file that cannot be
    // read is logged and gives null. Registering the same file again returns the first registration.
    static std::shared_ptr<Font> registerFont(const std::string& path,
                                              const std::optional<std::string>& fontName = std::nullopt);
    // The registered fonts in order of registration, followed with `includeDeviceFonts` by the installed
    // families (sorted by name, each once; the families of registered files are not repeated as device fonts).
    static std::vector<std::shared_ptr<Font>> enumerateFonts(bool includeDeviceFonts = false);

    // Whether fontconfig knows `family` (registered or installed). A text field that asks for an unknown one
    // logs a warning once per name and gets pango's substitute.
    static bool hasFamily(const std::string& family);
    static void warnIfMissing(const std::string& family);

    // The shared pango context: pixel sizes, no hinting of metrics, so measures do not depend on the screen.
    static PangoContext* pangoContext();

private:
    static void fontsChanged();

    std::string _fontName;
    FontType _type;
    std::string _path;
    std::string _family; // family in the file's name table (embedded fonts)
};

using FontPtr = std::shared_ptr<Font>;

} // namespace platform::text
