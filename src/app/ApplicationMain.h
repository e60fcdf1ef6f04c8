#pragma once
// The road from the process entry to the document root: opens the window with the program's attributes,
// prepares the assets, shows the preloader while the preloaded libraries load, and then builds the root display
// (DocumentClass under the stage's root clip) and lays it out once for the window's real size.

#include "platform/app/Application.h"
#include "platform/display/Stage.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace app {

class ApplicationMain {
public:
    // The application's file name, under which the entry is known.
    static inline const std::string ENTRY_NAME = "Marrowdune";

    // The process entry: keeps the start arguments and runs create without a configuration.
    static int main(int argc, char** argv);
    // Creates and runs the application; returns the loop's result code when the window closes. `config` holds
    // overrides of window and context attributes (null on the desktop).
    static int create(const nlohmann::ordered_json* config);
    // Builds the root display on `stage` once the preloader completed. Errors go to the stage's error handling.
    static void start(const platform::display::StagePtr& stage);

    // The steps of create before the loop, split out so a headless application can run them: the stage as the
    // loop's client (frame rate, full screen and errors wired to the application), the root clip, and the
    // preloader display whose completion calls start.
    static platform::display::StagePtr install(platform::app::Application& application);

    // The window attributes create uses: the program's values, then `config`, then the start arguments.
    static platform::app::WindowAttributes windowAttributes(const nlohmann::ordered_json* config);

private:
    static inline std::vector<std::string> _arguments;
};

} // namespace app
