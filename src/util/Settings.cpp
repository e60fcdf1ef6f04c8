#include "util/Settings.h"

namespace util {

int Settings::drawGridSize = -1;

} // namespace util
