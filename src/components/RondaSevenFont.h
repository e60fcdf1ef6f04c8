#pragma once
// The kit's text font: the regular face of a DIN-style family, registered with the text fields' font registry
// so that fields naming it by family find it.

#include <string>

namespace components {

class RondaSevenFont {
public:
    // The TrueType file of the face (the system's packaged copy of the free Open DIN face).
    static inline std::string resourceName = "/usr/share/fonts/truetype/opendin/OSP-DIN.ttf";

    // Registers the face once and returns its family name (the name text formats use). When the file cannot be
    // read the failure is logged and the family name is still returned, so text falls back to a substitute.
    static std::string registerFont();

    // The family name in the face's name table.
    static inline const std::string FAMILY = "OSP-DIN";
};

} // namespace components
