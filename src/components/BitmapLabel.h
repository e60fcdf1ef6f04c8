#pragma once
// A label drawn from a bitmap font (an AngelCode BMFont XML descriptor and its PNG page image, fetched from
// the asset host under /fonts/<name>/). A font is fetched once per label that asks for an uncached name, built
// once and then kept in a cache shared by every label for the rest of the run. The glyphs are tiles of a
// bitmap text field; the label's position is the left edge, centre or right edge of its text.
//
// Font names from game data reach a path only when they are known font names; any other is logged and the
// default font used. While a load of this label runs, a new name waits and is applied when the load ends,
// whether it succeeded or failed.

#include "components/Label.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Tilemap.h"
#include "platform/text/BitmapFont.h"
#include "platform/text/BitmapTextField.h"
#include "platform/text/TextBorderStyle.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace components {

class BitmapLabel : public Label {
public:
    using FontReadyCallback = std::function<void(const platform::text::BitmapFontPtr&)>;
    // Delivers one fetched file (bytes, or nullopt and the reason). Must be called later, never inside fetch.
    using FetchDone = std::function<void(std::optional<std::string> bytes, const std::string& error)>;
    using Fetch = std::function<void(const std::string& path, FetchDone done)>;

    static inline const std::string BORDER_STYLE_NONE = "None";
    static inline const std::string BORDER_STYLE_OUTLINE = "Outline";
    static inline const std::string BORDER_STYLE_SHADOW = "Shadow";

    // Every font built so far, by name; entries are added or replaced, never removed.
    static std::map<std::string, platform::text::BitmapFontPtr>& fontCache();
    // How font files are fetched; unset: the packaged copy ("assets/" + MD5 of the path + extension, or the path
    // itself without its leading "/") when the asset store has it, else assetURL + path over HTTP.
    static inline Fetch fetch;
    // Base address of the asset host (the configuration's "assetURL"); empty: packaged copies only.
    static inline std::string assetURL;

    static std::shared_ptr<BitmapLabel> create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                               const std::string& text, FontReadyCallback fontReadyCallback = {},
                                               bool sharedTilemap = true);
    BitmapLabel(const std::string& text, FontReadyCallback fontReadyCallback, bool sharedTilemap);
    ~BitmapLabel() override;

    // "/fonts/" + name + "/" + name + "." + extension.
    static std::string fontPath(const std::string& name, const std::string& extension);
    // True for a name that may become part of a font path: a known font name or the default bitmap font.
    static bool isAllowedFontName(const std::string& name);

    const std::string& get_fontName() const { return _fontName; }
    std::string set_fontName(const std::string& value);
    uint32_t get_color() const { return _color; }
    // Recolours an existing text at once; the stored colour always has the alpha byte 0xFF.
    uint32_t set_color(uint32_t value);
    std::string get_borderStyle() const;
    std::string set_borderStyle(const std::string& value);
    uint32_t get_borderColor() const { return _borderColor; }
    uint32_t set_borderColor(uint32_t value);
    double get_borderSize() const { return _borderSize; }
    double set_borderSize(double value);
    double get_size() const { return _size; }
    // Redraws in the same call.
    double set_size(double value);
    const std::string& get_textAlign() const { return _textAlign; }
    std::string set_textAlign(const std::string& value);
    // The text's size while automatic sizing is on and the text is laid out; the component size otherwise.
    double width() const override;
    double height() const override;

    void addChildren() override;
    void draw() override;
    void updateBorderStyle();
    // Drops pending loads (their results are ignored) and disposes the text field.
    void cleanup();
    std::string toString() const;

    bool isLoading() const { return loading; }
    const platform::text::BitmapTextFieldPtr& textField() const { return bmTextField; }

private:
    void startLoad();
    static void fontImageLoaded(const std::string& name, std::optional<std::string> bytes, const std::string& error);
    // Hands the end of the load of font `name` (the font, or null and why) to every label still waiting for it.
    static void loadEnded(const std::string& name, const platform::text::BitmapFontPtr& font, const std::string& what);
    static bool anyoneWaitsFor(const std::string& name);
    void fontArrived();
    void loadFailed(const std::string& what);
    void takePendingFontName();
    void makeTextField(const platform::text::BitmapFontPtr& font);
    void disposeTextField();
    static void defaultFetch(const std::string& path, FetchDone done);

    std::string _fontName;
    std::string _textAlign = "left";
    uint32_t _borderColor = 0xFFFFFF;
    platform::text::TextBorderStyle _borderStyle = platform::text::TextBorderStyle::NONE;
    double _size = 0.5;
    double _borderSize = 1.0;
    bool loading = false;
    uint32_t _color = 0xFFFFFF;
    platform::text::BitmapTextFieldPtr bmTextField;
    FontReadyCallback fontReadyCallback;
    bool sharedTilemap = true;
    std::shared_ptr<platform::display::Tilemap> tilemap;

    // Font load state: the number of the load this label waits for (the end of an older load, or of a load
    // dropped by cleanup, is ignored) and a name asked for while it ran. One load per font name runs at a time;
    // every label asking for that name meanwhile waits for it.
    unsigned _loadId = 0;
    std::optional<std::string> _pendingFontName;
};

using BitmapLabelPtr = std::shared_ptr<BitmapLabel>;

} // namespace components
