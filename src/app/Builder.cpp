#include "app/Builder.h"

#include "platform/display/Stage.h"

namespace app {

using platform::events::Event;

std::shared_ptr<Builder> Builder::create()
{
    auto builder = std::make_shared<Builder>();
    builder->init();
    return builder;
}

Builder::~Builder()
{
    if (instance == this) instance = nullptr;
}

void Builder::init()
{
    addEventListener(Event::ADDED_TO_STAGE, this, &Builder::onAddedToStage);
    instance = this;
}

void Builder::onAddedToStage(Event& /*event*/)
{
    removeEventListener(Event::ADDED_TO_STAGE, this, &Builder::onAddedToStage);
    if (auto* s = stage()) s->setFrameRate(RENDER_FPS);
}

} // namespace app
