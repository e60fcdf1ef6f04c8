/*
 * Registers font files with fontconfig, lists and looks up families, and keeps the pango context
 * that measures text. Registered fonts, aliases and names already checked live in one process-wide
 * state that the static methods share without a lock. Registration adds the file, then an alias if
 * the font gets a name of its own, then tells pango to drop what it cached.
 */
#include "platform/text/Font.h"

#include "platform/runtime/Log.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace platform::text {

namespace {

struct FontState {
    // Both stay null until pangoContext() first runs; fontsChanged() relies on that.
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    std::vector<FontPtr> registered;
    std::set<std::string> warned;
    // Names that registerFont() gave to a file in place of its own family.
    std::set<std::string> aliases;
};

FontState& state()
{
    // Never destroyed: pango objects must not be released after the libraries' own teardown at exit.
    static FontState* s = new FontState;
    return *s;
}

// Reads the family name of the file's first face; empty when the file cannot be read or names no
// family, which registerFont() takes as a refusal.
std::string familyOfFile(const std::string& path)
{
    int count = 0;
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
    if (!pattern) return {};
    FcChar8* family = nullptr;
    std::string name;
    // The string belongs to the pattern, so it is copied before the pattern is destroyed.
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && family)
        name = reinterpret_cast<const char*>(family);
    FcPatternDestroy(pattern);
    return name;
}

// Names go into an XML snippet for fontconfig, where a raw "&" or "<" would break the parse: "A&B"
// becomes "A&amp;B".
std::string xmlEscape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

PangoContext* Font::pangoContext()
{
    auto& s = state();
    if (!s.context) {
        FcInit();
        s.fontMap = pango_cairo_font_map_new();
        s.context = pango_font_map_create_context(s.fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(s.context, options);
        cairo_font_options_destroy(options);
        // At 96 dots per inch a size of 12 points comes out as 16 pixels.
        pango_cairo_context_set_resolution(s.context, 96.0);
        // Whole-pixel glyph positions would make widths depend on rounding, not on the font's metrics.
        pango_context_set_round_glyph_positions(s.context, FALSE);
    }
    return s.context;
}

void Font::fontsChanged()
{
    auto& s = state();
    // Without a font map nothing is cached yet: one created later reads the configuration as it
    // then is.
    if (s.fontMap && PANGO_IS_FC_FONT_MAP(s.fontMap)) {
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(s.fontMap));
        pango_context_changed(s.context);
    }
}

FontPtr Font::registerFont(const std::string& path, const std::optional<std::string>& fontName)
{
    auto& s = state();
    std::error_code ec;
    // Made absolute and normalised so that "a/../b.ttf" and "b.ttf" meet the same registration
    // below.
    std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec) full = path;
    for (auto& f : s.registered) {
        if (f->path() == full) return f;
    }
    FcInit();
    std::string family = familyOfFile(full);
    // Checked before the file is added, so an unreadable file leaves fontconfig's configuration
    // unchanged.
    if (family.empty()) {
        QLOG("ERROR: font file \"", path, "\" cannot be read as a font; not registered");
        return nullptr;
    }
    if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(full.c_str()))) {
        QLOG("ERROR: fontconfig refused font file \"", path, "\"; not registered");
        return nullptr;
    }
    std::string name = fontName && !fontName->empty() ? *fontName : family;
    if (name != family && !s.aliases.count(name)) {
        // Make the given name resolve to the file's family.
        std::string config = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig><alias "
                             "binding=\"same\"><family>" +
                             xmlEscape(name) + "</family><prefer><family>" + xmlEscape(family) +
                             "</family></prefer></alias></fontconfig>";
        if (!FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(config.c_str()),
                                            FcTrue)) {
            QLOG("ERROR: could not make font name \"", name, "\" an alias of \"", family, "\"");
        }
        s.aliases.insert(name);
    }
    auto font = std::make_shared<Font>(name, FontType::EMBEDDED, full, family);
    s.registered.push_back(font);
    s.warned.erase(name);
    // Comes after both the file and the alias are in the configuration, or pango could keep
    // answering from fonts it looked up earlier.
    fontsChanged();
    return font;
}

std::vector<FontPtr> Font::enumerateFonts(bool includeDeviceFonts)
{
    auto& s = state();
    std::vector<FontPtr> out = s.registered;
    if (!includeDeviceFonts) return out;
    FcInit();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(FcConfigGetCurrent(), pattern, objects);
    std::vector<std::string> families;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
                families.emplace_back(reinterpret_cast<const char*>(family));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(families.begin(), families.end());
    // unique() drops only neighbouring repeats, so the sort must come first.
    families.erase(std::unique(families.begin(), families.end()), families.end());
    std::erase_if(families, [&](const std::string& f) {
        return std::any_of(s.registered.begin(), s.registered.end(),
                           [&](const FontPtr& r) { return r->_family == f || r->_fontName == f; });
    });
    for (auto& f : families) out.push_back(std::make_shared<Font>(f, FontType::DEVICE));
    return out;
}

bool Font::hasFamily(const std::string& family)
{
    auto& s = state();
    // Aliases are substitution rules, which FcFontList() does not apply, so they are checked here.
    if (s.aliases.count(family)) return true;
    for (auto& f : s.registered) {
        if (f->fontName() == family) return true;
    }
    FcInit();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(FcConfigGetCurrent(), pattern, objects);
    // FcFontList() returns only fonts that carry the name, unlike a font match, which would settle
    // for the nearest one and so find something for almost any name.
    bool found = set && set->nfont > 0;
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

void Font::warnIfMissing(const std::string& family)
{
    auto& s = state();
    if (s.warned.count(family)) return;
    // Recorded before the look-up and whatever its result, so a name costs at most one fontconfig
    // query until registerFont() clears it.
    s.warned.insert(family);
    if (!hasFamily(family)) QLOG("WARNING: font \"", family, "\" is not available; a substitute is used");
}

} // namespace platform::text
