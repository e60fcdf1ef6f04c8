#include "app/Preloader.h"

#include "platform/display/Lib.h"

namespace app {

using platform::events::Event;

std::shared_ptr<Preloader> Preloader::create()
{
    auto preloader = std::make_shared<Preloader>();
    preloader->init();
    return preloader;
}

void Preloader::init()
{
    // Wherever the program draws nothing, the window shows black.
    if (auto root = platform::display::Lib::current()) {
        if (auto* stage = root->stage()) stage->setColor(0x000000);
    }
    addEventListener("progress", this, &Preloader::onProgress);
    addEventListener(Event::COMPLETE, this, &Preloader::onComplete);
}

void Preloader::onProgress(Event& /*event*/) { }

void Preloader::onComplete(Event& /*event*/) { }

} // namespace app
