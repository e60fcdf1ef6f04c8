#include "app/Main.h"

#include "app/Builder.h"
#include "platform/runtime/RuntimeContext.h"

namespace app {

std::shared_ptr<Main> Main::create()
{
    auto main = std::make_shared<Main>();
    main->init();
    return main;
}

void Main::init()
{
    // The pop-up layer belongs to one run.
    static const bool hooked = [] {
        platform::runtime::RuntimeContext::addResetHook([] { overlay.reset(); });
        return true;
    }();
    (void)hooked;
    overlay = platform::display::Sprite::create();
    // Already on the stage (DocumentClass adds itself first), the controller hears "addedToStage" here.
    addChild(Builder::create());
    addChild(overlay);
}

} // namespace app
