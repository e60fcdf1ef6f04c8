// Process entry of the exported game: the start-up opens the window and runs the loop until it is closed.
#include "app/ApplicationMain.h"
#include "platform/app/FatalError.h"

#include <exception>

int main(int argc, char** argv)
{
    try {
        return app::ApplicationMain::main(argc, argv);
    } catch (const std::exception& error) {
        platform::app::FatalError::handle(error);
    } catch (...) {
        platform::app::FatalError::handleUnknown();
    }
}
