#pragma once
// The pictures of the node types, drawn here with cairo so that the build makes them: one 24 x 24 picture per
// icon file name a node type names (and one per logic gate type, which the gate shows in place of its own).
// Light strokes with a few accent colours, so that they read on the node body of every theme.

#include <string>
#include <vector>

using cairo_t = struct _cairo;

namespace logic::icons {

class NodeIconArt {
public:
    static constexpr int SIZE = 24;

    // Every picture this table draws, by file name ("clock.png").
    static std::vector<std::string> files();
    // Draws the picture of `file` onto a SIZE x SIZE surface; false when the table has none.
    static bool draw(const std::string& file, cairo_t* cr);
    // Draws the picture of `file` and writes it as a PNG at `path`; false when there is no picture or the file
    // cannot be written.
    static bool writePng(const std::string& file, const std::string& path);
};

} // namespace logic::icons
