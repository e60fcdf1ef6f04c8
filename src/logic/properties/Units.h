#pragma once
// The units in which action nodes read and send signals: level pixels (x right, y down), grid cells standing for
// their centres, whole degrees and percentages, and the shifted origin of games stored before service version 2.
// Every node converts through these, so a cell, a truncation or a legacy offset means the same in each node.

#include "math/Vector2D.h"

namespace logic::properties {

struct Units {
    // The game's cell size in pixels.
    static int cellSize();
    // The pixel coordinate cell `cell` stands for: its centre, cell * g + g / 2 (a real half cell).
    static double cellCentre(int cell);
    // The cell a pixel coordinate lies in, truncated toward zero (so -16 lies in cell 0); 0 without a cell size.
    static int cellOf(double pixel);
    // A computed value as a signal: truncated toward zero, NaN 0, beyond the Int range its nearest end. The
    // common case inline: every Position signal sends one.
    static int toInt(double value)
    {
        if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int>(value);
        return toIntOutOfRange(value);
    }
    // The open game keeps its positions in the older system (service version below 2).
    static bool legacyGame();
    // The older system's origin shift in pixels.
    static double legacyOffsetXPixels();
    static double legacyOffsetYPixels();
    // The current level's background layer position, added to cell positions and ray starts; (0, 0) without a
    // level.
    static math::Vector2D layerOffset();
    // The number of the processed frame; all signals of one frame see the same number.
    static int frame();

private:
    static int toIntOutOfRange(double value);
};

} // namespace logic::properties
