#pragma once
// The display shown while the preloaded libraries load. It shows nothing: its construction turns the stage
// background black, and its progress and completion handlers leave everything as it is (completion is never
// cancelled).

#include "platform/display/Sprite.h"

#include <memory>

namespace app {

class Preloader : public platform::display::Sprite {
public:
    static std::shared_ptr<Preloader> create();

private:
    void init();
    void onProgress(platform::events::Event& event);
    void onComplete(platform::events::Event& event);
};

} // namespace app
