/*
 * Registers the face named by resourceName and hands back the name the loaded font reports, or the
 * FAMILY constant when registration fails.
 */
#include "components/RondaSevenFont.h"

#include "platform/runtime/Log.h"
#include "platform/text/Font.h"

namespace components {

std::string RondaSevenFont::registerFont()
{
    auto font = platform::text::Font::registerFont(resourceName);
    if (!font) {
        QLOG("ERROR: the kit font '", resourceName, "' could not be registered; text uses a substitute face");
        return FAMILY;
    }
    return font->fontName();
}

} // namespace components
