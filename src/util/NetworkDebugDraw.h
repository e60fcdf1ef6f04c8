#pragma once
// The multiplayer debug overlay: for every other player in the local player's level a small traffic strip
// scrolling one pixel left per multiplayer frame, with a red column for each input event received from that
// player and a grey lower half for each entity state. A singleton sprite on the top layer Main::overlay while
// it is enabled (Ctrl+N); the multiplayer controller feeds it.

#include "platform/display/Sprite.h"
#include "platform/geom/Rectangle.h"

#include <map>
#include <memory>
#include <string>

namespace components {
class Label;
}
namespace core {
class IEntity;
}
namespace platform::display {
class Bitmap;
}

namespace util {

class NetworkDebugDraw : public platform::display::Sprite {
public:
    static constexpr int GRAPH_W = 140;
    static constexpr int GRAPH_H = 30;

    // The overlay, made on first use.
    static const std::shared_ptr<NetworkDebugDraw>& get_instance();
    // Installs another overlay (null: the next get_instance makes one) and returns the one installed.
    static std::shared_ptr<NetworkDebugDraw> exchangeInstance(std::shared_ptr<NetworkDebugDraw> next);

    bool get_enabled() const { return _enabled; }
    // Shows the overlay on top of Main::overlay (taken off first, so it is there once) or takes it off.
    bool set_enabled(bool value);

    // Scrolls every strip one pixel left while enabled.
    void think();
    void peerJoined(const std::string& peer);
    void peerLeft(const std::string& peer);
    // Strips from y 20 down, 35 pixels apart, in the order of the peer ids.
    void arrange();
    void eventIn(const std::string& peer);
    void stateIn(const std::string& peer);
    void eventHandled(const std::string& peer);
    void addPawn(const core::IEntity& entity) { }
    void removePawn(const core::IEntity& entity) { }
    std::shared_ptr<platform::display::Bitmap> makeGraph() const;

    std::map<std::string, std::shared_ptr<components::Label>> labels;
    std::map<std::string, std::shared_ptr<platform::display::Bitmap>> graphs;
    platform::geom::Rectangle markRect{138, 0, 1, 30};
    platform::geom::Rectangle markRectTop{138, 0, 1, 15};
    platform::geom::Rectangle markRectBtm{138, 15, 1, 15};

private:
    void mark(const std::string& peer, const platform::geom::Rectangle& rect, uint32_t color);

    static std::shared_ptr<NetworkDebugDraw>& slot();

    bool _enabled = false;
};

} // namespace util
