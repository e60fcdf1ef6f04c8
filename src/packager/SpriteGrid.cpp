/*
 * Reads the text picture in two phases and turns it into a bitmap. Header lines fill the palette
 * and the scale until the line "grid"; after it, each non-empty line is collected as a pixel row.
 * Rows are checked only once the whole text is read, and pixels are drawn only if no fault was
 * found. Faults do not stop the reading, so one run can report many of them.
 */
#include "packager/SpriteGrid.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace packager {

namespace {

// Dropping the carriage return lets files with Windows line ends parse alike; otherwise it would
// count as one more pixel in every row.
std::string trimmedRight(std::string line)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
    return line;
}

// Six digits get full alpha, so 2b1d0e becomes 0xFF2B1D0E, while the eight of 802b1d0e are taken
// as they stand. On false, argb is left untouched.
bool parseColour(const std::string& text, uint32_t& argb)
{
    if (text == "none") {
        argb = 0;
        return true;
    }
    if (text.size() != 6 && text.size() != 8) return false;
    // Every character is tested first because stoul would accept a sign or an 0x prefix and throw
    // on text without digits. Eight hex digits at most always fit 32 bits.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    argb = static_cast<uint32_t>(std::stoul(text, nullptr, 16));
    if (text.size() == 6) argb |= 0xFF000000u;
    return true;
}

} // namespace

platform::display::BitmapDataPtr SpriteGrid::parse(const std::string& text, const std::string& file, Refusals& refusals)
{
    std::map<char, uint32_t> palette;
    int scale = 1;
    std::vector<std::string> rows;
    // Blank lines are skipped, so a row's index does not give its line in the file; this list
    // keeps the line for the messages.
    std::vector<int> rowLines;
    bool inGrid = false;
    bool ok = true;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        const std::string line = trimmedRight(raw);
        const std::string where = "line " + std::to_string(lineNumber);
        if (inGrid) {
            if (line.empty()) continue;
            rows.push_back(line);
            rowLines.push_back(lineNumber);
            continue;
        }
        // Comments exist only above the grid, and since this test comes first, '#' cannot name a
        // palette colour.
        if (line.empty() || line[0] == '#') continue;
        if (line == "grid") {
            inGrid = true;
            continue;
        }
        std::istringstream words(line);
        std::string first, second, extra;
        words >> first >> second >> extra;
        if (first == "scale") {
            scale = std::atoi(second.c_str());
            // A missing or non-numeric value reads as 0 through atoi and fails the lower bound.
            if (scale < 1 || scale > 16 || !extra.empty()) {
                refusals.add(file, where, "scale must be a whole number from 1 to 16");
                ok = false;
            }
        } else if (first.size() == 1 && !second.empty() && extra.empty()) {
            uint32_t argb = 0;
            if (!parseColour(second, argb)) {
                refusals.add(file, where, "colour \"" + second + "\" is not RRGGBB, AARRGGBB or none");
                ok = false;
            } else if (palette.count(first[0])) {
                refusals.add(file, where, "palette names '" + first + "' twice");
                ok = false;
            } else {
                palette[first[0]] = argb;
            }
        } else {
            refusals.add(file, where, "expected \"scale N\", a palette entry \"<char> <colour>\" or \"grid\"");
            ok = false;
        }
    }
    if (rows.empty()) {
        refusals.add(file, "", "no picture: the grid is missing or empty");
        return nullptr;
    }
    const size_t width = rows.front().size();
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string where = "line " + std::to_string(rowLines[r]);
        if (rows[r].size() != width) {
            refusals.add(file, where,
                         "row is " + std::to_string(rows[r].size()) + " pixels wide, the first is " +
                             std::to_string(width));
            ok = false;
        }
        for (size_t c = 0; c < rows[r].size(); ++c) {
            if (!palette.count(rows[r][c])) {
                refusals.add(file, where, std::string("'") + rows[r][c] + "' is not in the palette");
                ok = false;
                // One unknown character per row is reported, so a single missing palette entry
                // does not flood the list.
                break;
            }
        }
    }
    if (!ok) return nullptr;
    auto bitmap = platform::display::BitmapData::create(static_cast<int>(width) * scale,
                                                        static_cast<int>(rows.size()) * scale, true, 0);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < width; ++c) {
            // With ok still true, each character is known to be in the palette and each row to be
            // width long. At scale 2, the character in column 3 of row 1 fills x 6 to 7 and y 2 to
            // 3.
            const uint32_t argb = palette[rows[r][c]];
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    bitmap->setPixel32(static_cast<int>(c) * scale + dx, static_cast<int>(r) * scale + dy, argb);
        }
    return bitmap;
}

} // namespace packager
