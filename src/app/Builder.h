#pragma once
// The application controller: the one sprite that Main puts first under the document root. This is its start
// only: it exists, is reachable as Builder::instance, and raises the stage's frame rate when it arrives on the
// stage; screens, configuration and game loading come with the rest of the controller.

#include "platform/display/Sprite.h"

#include <memory>

namespace app {

class Builder : public platform::display::Sprite {
public:
    // Frames per second of the stage from the controller's arrival on it.
    static inline const double RENDER_FPS = 60;
    // The controller, set by its construction (before it is on the stage); null when there is none.
    static inline Builder* instance = nullptr;

    static std::shared_ptr<Builder> create();
    ~Builder() override;

private:
    void init();
    void onAddedToStage(platform::events::Event& event);
};

} // namespace app
