/*
 * Turns the build's QUARVEL_FIXTURES_DIR macro into one linkable string constant.
 */
#include "support/FixturesDir.h"

namespace testsupport {
const char* const fixturesDir = QUARVEL_FIXTURES_DIR;
} // namespace testsupport
