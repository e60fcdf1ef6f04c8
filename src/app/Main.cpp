#include "app/Main.h"

#include "app/Builder.h"

namespace app {

std::shared_ptr<Main> Main::create()
{
    auto main = std::make_shared<Main>();
    main->init();
    return main;
}

void Main::init()
{
    overlay = platform::display::Sprite::create();
    // Already on the stage (DocumentClass adds itself first), the controller hears "addedToStage" here.
    addChild(Builder::create());
    addChild(overlay);
}

} // namespace app
