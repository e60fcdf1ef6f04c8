// Process entry of the exported game: opens the window and runs the loop until it is closed.
#include "platform/app/Application.h"
#include "platform/app/ApplicationMeta.h"
#include "platform/app/FatalError.h"
#include "platform/runtime/Log.h"

#include <exception>

int main(int argc, char** argv)
{
    try {
        using platform::app::ApplicationMeta;
        ApplicationMeta::set("build", "3");
        ApplicationMeta::set("company", "Quarvel");
        ApplicationMeta::set("file", "Marrowdune");
        ApplicationMeta::set("name", "Marrowdune");
        ApplicationMeta::set("packageName", "MarrowduneFull");
        platform::app::WindowAttributes attributes;
        attributes.parseArguments(argc, argv);
        auto app = platform::app::Application::create(attributes);
        if (!app) return 1;
        app->preloader().addLibraryName("default");
        app->preloader().load();
        int result = app->exec();
        app.reset();
        SDL_Quit();
        return result;
    } catch (const std::exception& error) {
        platform::app::FatalError::handle(error);
    } catch (...) {
        platform::app::FatalError::handleUnknown();
    }
}
