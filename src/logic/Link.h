#pragma once
// A link from one output port to one input port. A signal sent on the output travels along it to the input's
// node. Complete links are listed in both ports and in their class's behaviour component, which owns them with
// the ports; `input` and `output` are back-links that cleanup clears. In the editor a link is drawn as a curve
// and made by dragging from a port.

#include "logic/SavedRecord.h"
#include "platform/events/Connection.h"
#include "platform/runtime/Json.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace components {
class SimpleSprite;
class Label;
} // namespace components
namespace platform::display {
class Shape;
}
namespace platform::events {
class MouseEvent;
}
namespace ui {
class Workbench;
}

namespace logic {

class Node;
class Port;
class Link;
using LinkPtr = std::shared_ptr<Link>;

class Link : public std::enable_shared_from_this<Link> {
public:
    using Value = platform::runtime::Json::Value;

    // Stroke width of a link in pixels.
    static constexpr int LINE_SIZE = 4;
    // Link ids are drawn below this; the click map's background colour is never one.
    static constexpr int ID_RANGE = 1000000;
    static constexpr int CLICKMAP_BACKGROUND = 0x00FF00;

    // The link being dragged in the editor.
    static inline LinkPtr pendingLink;

    static LinkPtr create() { return std::make_shared<Link>(); }
    Link();
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // The input's node and index, kept for delivery: written only by set_input and Port::updateId, which count
    // the change (LinkList::changed) so that ports copy them again.
    Node* targetNode = nullptr;
    int targetIndex = 0;
    Port* input = nullptr;
    Port* output = nullptr;
    void set_input(Port* port);
    bool highlight = false;
    double liveStamp = 0;
    struct Point {
        double x = 0;
        double y = 0;
    };
    Point mousePos;
    Point p1;
    Point p2;
    Point center;
    bool deleteWarn = false;
    ui::Workbench* workbench = nullptr;
    Port* targetPort = nullptr;
    std::optional<std::string> poppedOut;
    // Key in the workbench's link table and colour in its click map; unique among live links.
    const int linkId;

    bool setTargetPort(Port* port);
    bool canConnect(Port* input, Port* output) const;
    Value data(Value record = nullptr) const;
    // Puts "input_id" and "output_id" into `record` (data() is built from it).
    void writeData(SavedRecord& record) const;
    void cleanup();
    bool isComplete() const { return input && output; }
    std::string toString() const;

    // ---- view ----
    std::shared_ptr<::components::SimpleSprite> sprite;
    std::shared_ptr<platform::display::Shape> child;
    std::shared_ptr<::components::SimpleSprite> indicator;
    std::shared_ptr<::components::Label> indicatorLabel;
    void makeRenderable(ui::Workbench* workbench);
    void render(bool clickMap = false);
    void colorPorts(int64_t color = 0);
    void indicate(int value);
    void mouseOverHandler();
    void mouseOutHandler();
    void activate();
    // The drag from a port: the free end follows the pointer (coordinates of the link's parent); the release
    // makes the link when a target port was accepted, else discards it.
    void mouseMoveHandler(double x, double y);
    void mouseUpHandler();
    // While one of its nodes is dragged the link's picture lies in the behaviour window's drag layer; `side` is
    // the end whose node is dragged ("input" or "output"). popIn puts it back at the bottom of the canvas in focus
    // (or of its own canvas) and redraws it.
    void popOut(const std::string& side);
    void popIn();

    // How many links are alive (tests of the id pool read it).
    static size_t liveIds();

private:
    static int drawId();
    // The stage's "mouseUp" and "mouseMove" while the link is dragged from a port.
    std::vector<platform::events::Connection> _stageConnections;
    void stopListening();
};

} // namespace logic
