/*
 * Draws the traffic strips of the remote players, one bitmap and one label per peer id, kept in
 * two maps under the same key. Joining and leaving change both maps and then lay the strips out
 * again. Incoming traffic is painted near the right edge of the peer's strip, and think shifts the
 * pixels left, so older marks lie further left.
 */
#include "util/NetworkDebugDraw.h"

#include "app/Main.h"
#include "components/Label.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"

namespace util {

std::shared_ptr<NetworkDebugDraw>& NetworkDebugDraw::slot()
{
    static std::shared_ptr<NetworkDebugDraw> instance;
    return instance;
}

const std::shared_ptr<NetworkDebugDraw>& NetworkDebugDraw::get_instance()
{
    auto& instance = slot();
    if (!instance) instance = std::make_shared<NetworkDebugDraw>();
    return instance;
}

std::shared_ptr<NetworkDebugDraw> NetworkDebugDraw::exchangeInstance(std::shared_ptr<NetworkDebugDraw> next)
{
    // After the swap the parameter holds the former overlay, which is null if none had been made
    // yet.
    std::swap(slot(), next);
    return next;
}

bool NetworkDebugDraw::set_enabled(bool value)
{
    // shared_from_this needs an object already owned by a shared_ptr, so this cannot be called
    // from a constructor.
    auto self = std::static_pointer_cast<NetworkDebugDraw>(shared_from_this());
    auto& layer = app::Main::overlay;
    if (_enabled && layer && parent() == layer.get()) layer->removeChild(self);
    _enabled = value;
    // Without an overlay layer only the flag changes, and marks are still painted while it is set.
    if (_enabled && layer) layer->addChild(self);
    return _enabled;
}

void NetworkDebugDraw::think()
{
    if (!_enabled) return;
    for (auto& [peer, graph] : graphs)
        if (auto data = graph->bitmapData()) data->scroll(-1, 0);
}

std::shared_ptr<platform::display::Bitmap> NetworkDebugDraw::makeGraph() const
{
    auto graph = platform::display::Bitmap::create(platform::display::BitmapData::create(GRAPH_W, GRAPH_H, false, 0));
    graph->setX(0);
    return graph;
}

void NetworkDebugDraw::peerJoined(const std::string& peer)
{
    // A peer that joins again first loses its old strip and label; otherwise the map entries would
    // be overwritten while the old sprites stayed on display.
    peerLeft(peer);
    auto graph = makeGraph();
    addChild(graph);
    auto label = components::Label::create(this, 0, 0, peer);
    graphs[peer] = graph;
    labels[peer] = label;
    arrange();
}

void NetworkDebugDraw::peerLeft(const std::string& peer)
{
    auto graph = graphs.find(peer);
    if (graph != graphs.end()) {
        // Removed only while it is still a child of this sprite, as it may have been taken off
        // elsewhere.
        if (graph->second->parent() == this) removeChild(graph->second);
        graphs.erase(graph);
    }
    auto label = labels.find(peer);
    if (label != labels.end()) {
        if (label->second->parent() == this) removeChild(label->second);
        labels.erase(label);
    }
    arrange();
}

void NetworkDebugDraw::arrange()
{
    // Three peers get y 20, 55 and 90: a 30 pixel strip and a gap of 5.
    double y = 20;
    for (auto& [peer, graph] : graphs) {
        graph->setY(y);
        auto label = labels.find(peer);
        if (label != labels.end()) label->second->setY(y);
        y += 35;
    }
}

void NetworkDebugDraw::mark(const std::string& peer, const platform::geom::Rectangle& rect, uint32_t color)
{
    if (!_enabled) return;
    auto graph = graphs.find(peer);
    if (graph == graphs.end()) return;
    // The callers pass colours without alpha; the mask makes them opaque, so 0x00FF00 becomes
    // 0xFF00FF00.
    if (auto data = graph->second->bitmapData()) data->fillRect(rect, 0xFF000000 | color);
}

void NetworkDebugDraw::eventIn(const std::string& peer)
{
    mark(peer, markRect, 0xFF0000);
}

void NetworkDebugDraw::stateIn(const std::string& peer)
{
    // Painted over the lower half of the same column, so after an eventIn with no scroll between
    // them the upper half stays red.
    mark(peer, markRectBtm, 0x666666);
}

void NetworkDebugDraw::eventHandled(const std::string& peer)
{
    mark(peer, markRectTop, 0x00FF00);
}

} // namespace util
