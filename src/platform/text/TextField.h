#pragma once
// A text field on the display list: static labels, dynamic text and editable input fields. Holds plain text
// with a format per character, lays it out with pango (TextLayout) and keeps the rasterised result in a bitmap
// until something that changes its look changes. Editing (typing, deleting, caret and selection keys, clipboard)
// runs from the keyboard and text-input events the stage sends to the focused field; every user edit
// dispatches a bubbling "change", programmatic changes never do. Made through create() (shared).

#include "platform/display/BitmapData.h"
#include "platform/display/InteractiveObject.h"
#include "platform/text/CharacterRestriction.h"
#include "platform/text/TextFormat.h"
#include "platform/text/TextLayout.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::events {
class Event;
class KeyboardEvent;
class MouseEvent;
class TextEvent;
} // namespace platform::events

namespace platform::text {

enum class TextFieldType { DYNAMIC, INPUT };
enum class TextFieldAutoSize { NONE, LEFT, CENTER, RIGHT };

class TextField : public display::InteractiveObject {
public:
    static std::shared_ptr<TextField> create();
    ~TextField() override;

    // Plain text (UTF-8). Setting it uses defaultTextFormat, moves the caret to the end, and sends no "change".
    std::string text() const;
    void setText(const std::string& text);
    // The text as minimal HTML (see HtmlText); setting it parses tags into formats.
    std::string htmlText() const;
    void setHtmlText(const std::string& html);
    // Number of characters.
    size_t length() const { return _chars.size(); }

    // The displayed size, the field's scale (and rotation) included, as for any display object. Setting it
    // changes the frame, never the scale. The frame (pixels, before scaling) is the layout width for wrapping
    // and alignment, the hit area, and the clip when the field has a background or border; a new field's frame
    // is 100 x 100.
    double width() const override;
    void setWidth(double value) override;
    double height() const override;
    void setHeight(double value) override;
    double frameWidth() const { return _frameWidth; }
    double frameHeight() const { return _frameHeight; }

    TextFieldAutoSize autoSize() const { return _autoSize; }
    void setAutoSize(TextFieldAutoSize value);
    TextFieldType type() const { return _type; }
    void setType(TextFieldType value);
    bool multiline() const { return _multiline; }
    void setMultiline(bool value);
    bool wordWrap() const { return _wordWrap; }
    void setWordWrap(bool value);
    bool selectable() const { return _selectable; }
    void setSelectable(bool value);
    // Kept for callers; registered fonts are always used by name.
    bool embedFonts() const { return _embedFonts; }
    void setEmbedFonts(bool value) { _embedFonts = value; }

    bool border() const { return _border; }
    void setBorder(bool value);
    uint32_t borderColor() const { return _borderColor; }
    void setBorderColor(uint32_t rgb);
    bool background() const { return _background; }
    void setBackground(bool value);
    uint32_t backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(uint32_t rgb);

    // Format for text set afterwards and for typed text; unset attributes keep the field's defaults.
    const TextFormat& defaultTextFormat() const { return _defaultFormat; }
    void setDefaultTextFormat(const TextFormat& format);
    // Applies the set attributes of `format` to characters [begin, end) (the whole text by default).
    void setTextFormat(const TextFormat& format, int beginIndex = -1, int endIndex = -1);
    // The format of character `index` (of the first character by default; the default format when empty).
    TextFormat getTextFormat(int index = -1) const;
    // The colour of the whole text (and of text typed later).
    uint32_t textColor() const;
    void setTextColor(uint32_t rgb);

    // Shows one "*" per character; copying out is refused.
    bool displayAsPassword() const { return _password; }
    void setDisplayAsPassword(bool value);
    // Limit on the length the user can type or paste (0: none). Programmatic text is not limited.
    int maxChars() const { return _maxChars; }
    void setMaxChars(int value) { _maxChars = value < 0 ? 0 : value; }
    // Characters the user may type (see CharacterRestriction); std::nullopt allows all.
    std::optional<std::string> restrict() const;
    void setRestrict(const std::optional<std::string>& pattern);

    // Size of the laid-out text without the gutters (widest line, sum of line heights); 0 for empty text.
    double textWidth() const;
    double textHeight() const;
    int numLines() const;
    // First visible line (1-based), clamped to [1, maxScrollV].
    int scrollV() const;
    void setScrollV(int line);
    int maxScrollV() const;
    int bottomScrollV() const;

    // Caret and selection (character indices; begin <= end).
    int caretIndex() const { return int(_caret); }
    int selectionBeginIndex() const { return int(std::min(_anchor, _caret)); }
    int selectionEndIndex() const { return int(std::max(_anchor, _caret)); }
    void setSelection(int beginIndex, int endIndex);
    // Replaces the selection with `text` as a program call: no restriction, no limit, no "change".
    void replaceSelectedText(const std::string& text);

    // The raster drawn for the field, made on demand (null when there is nothing to draw).
    display::BitmapDataPtr raster();
    // Work counters, for tests and benchmarks.
    uint64_t layoutCount() const { return _layout.layoutCount(); }
    uint64_t rasterCount() const { return _rasterCount; }

    bool isTextInput() const override { return _type == TextFieldType::INPUT; }
    void renderContent(display::Renderer& renderer, const display::RenderState& state) override;
    std::optional<geom::Rectangle> contentBounds() const override;
    bool hitTestContent(double localX, double localY) const override;

    // Gutter between the frame and the text on each side (pixels).
    static constexpr double GUTTER = 2.0;

protected:
    TextField();
    void init();

private:
    void onKeyDown(events::KeyboardEvent& event);
    void onTextInput(events::TextEvent& event);
    void onMouseDown(events::MouseEvent& event);
    void onFocusChange(events::Event& event);
    // While the button is held after a press, the selection follows the pointer anywhere on the stage.
    void startDragSelection();
    void stopDragSelection();
    size_t indexAtLocal(double localX, double localY) const;

    // Replaces the selection with user text (restrict, maxChars and single-line rules applied); true when
    // the text changed.
    bool userInsert(std::u32string text);
    bool userDelete(bool forward);
    void moveCaret(size_t index, bool extend);
    void dispatchChange();
    void scrollToCaret();

    void replaceRange(size_t begin, size_t end, const std::u32string& text, const TextFormat& format);
    int formatIndex(const TextFormat& complete);
    TextFormat completeDefault() const;
    void changed(bool relayout = true);
    void ensureLayout() const;
    void applyAutoSize();
    std::u32string displayChars() const;
    double availableWidth() const;
    std::optional<double> frameFor(double value, double scale, double otherScale, double otherSide) const;
    size_t firstVisibleLine() const;
    void rasterize();
    bool hasFocus() const;

    std::u32string _chars;
    std::vector<int> _charFormats; // index into _formats per character
    std::vector<TextFormat> _formats;
    TextFormat _defaultFormat;
    std::optional<std::string> _paragraphAlign;

    double _frameWidth = 100;
    double _frameHeight = 100;
    TextFieldAutoSize _autoSize = TextFieldAutoSize::NONE;
    TextFieldType _type = TextFieldType::DYNAMIC;
    bool _multiline = false;
    bool _wordWrap = false;
    bool _selectable = true;
    bool _embedFonts = false;
    bool _border = false;
    uint32_t _borderColor = 0x000000;
    bool _background = false;
    uint32_t _backgroundColor = 0xFFFFFF;
    bool _password = false;
    int _maxChars = 0;
    std::optional<CharacterRestriction> _restrict;

    size_t _caret = 0;
    size_t _anchor = 0;
    int _scrollV = 1;
    bool _focused = false;
    std::weak_ptr<events::EventDispatcher> _dragStage;

    mutable TextLayout _layout;
    mutable bool _layoutDirty = true;
    bool _rasterDirty = true;
    display::BitmapDataPtr _raster;
    uint64_t _rasterCount = 0;
};

using TextFieldPtr = std::shared_ptr<TextField>;

} // namespace platform::text
