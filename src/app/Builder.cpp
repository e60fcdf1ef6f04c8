#include "app/Builder.h"

#include "components/Style.h"
#include "platform/display/Multitouch.h"
#include "platform/runtime/Log.h"

namespace app {

using platform::display::Sprite;
using platform::events::Event;

std::shared_ptr<Builder> Builder::create()
{
    auto builder = std::make_shared<Builder>();
    builder->init();
    return builder;
}

void Builder::init()
{
    _drawBg = &Builder::paintBackground;
    _showReturnWindow = &Builder::showWorldReturnWindow;
    QLOG("\n\n");
    QLOG("===================");
    QLOG("Quarvel app startup");
    QLOG("===================");
    QLOG("CLIENT_PLATFORM:", CLIENT_PLATFORM);
    _background = Sprite::create();
    components::Style::setStyle("nord-dark");
    addChild(_background);
    mode = PLAY_MODE;
    addEventListener(Event::ADDED_TO_STAGE, this, &Builder::onAddedToStage);
    instance = this;
    platform::display::Multitouch::setInputMode(platform::display::MultitouchInputMode::TOUCH_POINT);
}

void Builder::onAddedToStage(Event& /*event*/)
{
    removeEventListener(Event::ADDED_TO_STAGE, this, &Builder::onAddedToStage);
    if (auto* s = stage()) s->setFrameRate(RENDER_FPS);
}

void Builder::paintBackground()
{
    // FIXME: the background pattern is drawn once the icon loader has finished; until the loader exists
    // there is nothing to draw.
}

void Builder::showWorldReturnWindow() { }

} // namespace app
