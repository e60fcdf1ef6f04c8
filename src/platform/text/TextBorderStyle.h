#pragma once
// How a bitmap text field draws a border round its letters: none, a shadow (one copy offset by the border size
// down and right), or an outline (copies offset all round; the fast one uses the four diagonals only).

#include <string>

namespace platform::text {

enum class TextBorderStyle { NONE, SHADOW, OUTLINE, OUTLINE_FAST };

// "None", "Shadow", "Outline", "OutlineFast" (case as written); anything else is NONE.
TextBorderStyle textBorderStyleFromName(const std::string& name);

} // namespace platform::text
