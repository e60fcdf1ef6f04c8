/*
 * Parses any bytes as JSON, reads them into a fresh foreground class and returns the name it took,
 * or an empty string when parsing fails.
 */
#include "FuzzEntries.h"
#include "app/Grid.h"
#include "core/EntityClass.h"
#include "logic/Node.h"
#include "platform/display/BitmapData.h"
#include "platform/runtime/Json.h"

#include <string>

namespace fuzzentry {

std::string readEntityClass(std::string_view bytes)
{
    ensureSetting(true);
    auto parsed = platform::runtime::Json::tryParse(std::string(bytes));
    if (!parsed) return "";
    auto read =
        core::EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF336699), app::Grid::LAYER_FG);
    read->unmarshallFromJSON(*parsed);
    // Taken before cleanup, while the class is still intact.
    std::string name = read->get_name();
    read->cleanup();
    logic::Node::cleanupAll();
    return name;
}

} // namespace fuzzentry
