#pragma once
// Where the bitmap-font labels get their font files: the page image through an AssetLoader under the tag
// "font" (the packaged copy "assets/" + MD5(path) + ".png" while the game is an exported one), the descriptor
// from the packaged copy "assets/" + MD5(path) + ".xml" while exported, else from the configuration's
// "assetURL" + path. The kit's own font ships with the program under those packaged names: when the asset host
// cannot give it (no network, the home menu of a desktop build) the label gets the program's copy, so no
// caption is drawn without a font. install() wires the labels to it once the configuration is loaded.

#include "components/BitmapLabel.h"

#include <string>

namespace assets {

class BitmapFontSource {
public:
    // Sets the labels' asset host from the configuration and their fetch hook to fetch.
    static void install();
    // Delivers one font file (in a later loop turn, never inside the call).
    static void fetch(const std::string& path, components::BitmapLabel::FetchDone done);
    // The tag the page image is queued under.
    static inline const std::string FONT_TAG = "font";
    // The font that ships with the program.
    static inline const std::string KIT_FONT = "din_ui";

private:
    static void fetchImage(const std::string& path, components::BitmapLabel::FetchDone done);
    static void fetchDescriptor(const std::string& path, components::BitmapLabel::FetchDone done);
    // The program's own copy of the kit font's file, or the failure as it was.
    static void fallBack(const std::string& path, const std::string& error, components::BitmapLabel::FetchDone done);
};

} // namespace assets
