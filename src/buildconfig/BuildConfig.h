#pragma once
// Settings fixed when the program is built. This build is exported for one game, whose service id is built in;
// the start-up takes it as the game to open unless the runtime configuration names another.

namespace buildconfig {

class BuildConfig {
public:
    // The service id of the game this build was exported for (0 or below: none, the home menu opens). Read once
    // by the start-up; tests of the start-up change it.
    static inline int gameId = 1322604;
};

} // namespace buildconfig
