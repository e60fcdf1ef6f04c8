#pragma once
// Lays out styled text with pango for one text field: line breaking (optionally wrapped at a width), per-line
// alignment offsets, metrics in pixels, caret positions and hit testing, and drawing into a cairo context.
// Owned by its field; rebuilt only when the field's text, formats or wrap width change.

#include "platform/text/TextFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;

namespace platform::text {

class TextLayout {
public:
    // A run of characters [start, end) sharing one complete format.
    struct Run {
        size_t start;
        size_t end;
        TextFormat format;
    };
    struct Line {
        size_t start = 0; // first character
        size_t end = 0; // one past the last character, line break included
        double x = 0; // alignment offset inside the available width
        double top = 0;
        double height = 0;
        double baseline = 0; // from top
        double width = 0;
    };

    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Lays out `chars` (runs must cover it in order). `availableWidth` is the room for aligned lines; with
    // `wrap` lines break at it. `align` and `leading` come from the first run (one paragraph style per field).
    void layout(const std::u32string& chars, const std::vector<Run>& runs, double availableWidth, bool wrap);

    // Widest line and sum of line heights (pixels); both 0 for empty text.
    double textWidth() const { return _textWidth; }
    double textHeight() const { return _textHeight; }
    const std::vector<Line>& lines() const { return _lines; }
    // Line holding character `index` (the last line for the end of the text).
    size_t lineOfIndex(size_t index) const;
    // Caret before character `index`: x and the line's top and height (pixels, layout coordinates).
    void caretPosition(size_t index, double& x, double& top, double& height) const;
    // Character boundary nearest to layout point (x, y).
    size_t indexAt(double x, double y) const;
    // Draws lines [firstLine, end) with their top-left at (originX, originY) for line firstLine; lines whose top is
    // at or below `maxHeight` (relative to that origin; negative: no limit) are skipped.
    void draw(cairo_t* cr, double originX, double originY, size_t firstLine, double maxHeight) const;
    // How many times layout() did real work (for tests and benchmarks).
    uint64_t layoutCount() const { return _layoutCount; }

private:
    size_t charOfByte(int byteIndex) const;

    PangoLayout* _layout = nullptr;
    std::string _utf8;
    std::vector<int> _byteOfChar; // size n + 1
    std::vector<Line> _lines;
    double _textWidth = 0;
    double _textHeight = 0;
    bool _empty = true;
    uint64_t _layoutCount = 0;
};

} // namespace platform::text
