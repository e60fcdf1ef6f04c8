// The editor view of a link: the curve between its ports coloured by its state, the value marker, the click map
// stroke, and the drag that makes a link from a port. Nothing of it exists or runs in a play-only build.
#include "app/Builder.h"
#include "components/Label.h"
#include "components/SimpleSprite.h"
#include "components/Style.h"
#include "logic/IBehaviorHost.h"
#include "logic/Link.h"
#include "logic/Node.h"
#include "logic/Port.h"
#include "model/BehaviorComponent.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/runtime/NumberFormat.h"
#include "ui/BehaviorWindow.h"
#include "ui/Workbench.h"

#include <cmath>
#include <cstdlib>

namespace logic {

using ::components::Style;
using platform::runtime::NumberFormat;

void Link::makeRenderable(ui::Workbench* wb)
{
    // A second call finds the sprite and returns, so the link stays with the workbench of the
    // first call.
    if (app::Builder::playOnly || sprite) return;
    sprite = std::make_shared<::components::SimpleSprite>();
    child = std::make_shared<platform::display::Shape>();
    indicator = std::make_shared<::components::SimpleSprite>();
    indicator->setVisible(false);
    indicatorLabel = ::components::Label::create(indicator.get(), -9, -9, "0", -1, true);
    indicatorLabel->get_textField()->setTextColor(Style::LINK_TEXT);
    indicatorLabel->draw();
    sprite->addChild(child);
    sprite->addChild(indicator);
    workbench = wb;
    if (wb) {
        wb->addLink(this, linkId);
        // Index 0 puts the curve beneath the workbench's other children. The qualified name calls
        // the container's own addChildAt, whatever Workbench itself declares.
        wb->platform::display::DisplayObjectContainer::addChildAt(sprite, 0);
    }
    auto* g = indicator->graphics();
    g->clear();
    g->beginFill(Style::LINK_ACTIVE);
    g->drawCircle(0, 0, 10);
    g->endFill();
}

void Link::colorPorts(int64_t color)
{
    for (Port* p : {input, output}) {
        if (!p) continue;
        // The default 0 falls here and draws the port without a colour override; a positive value
        // is passed for both colours.
        if (color < 1)
            p->draw();
        else
            p->draw(color, color);
    }
}

void Link::indicate(int value)
{
    if (!indicatorLabel) return;
    indicatorLabel->set_text(std::to_string(value));
    indicatorLabel->draw();
    indicator->setVisible(true);
    // Centres the text on the marker: a width of 14 gives x -7. The width is read after the new
    // text is drawn, so it fits the new value.
    indicatorLabel->setX(NumberFormat::toInt(-(indicatorLabel->get_width() / 2)));
}

void Link::mouseOverHandler()
{
    if (deleteWarn || Node::dragging) return;
    deleteWarn = true;
    render();
}

void Link::mouseOutHandler()
{
    if (!deleteWarn) return;
    deleteWarn = false;
    render();
}

void Link::render(bool clickMap)
{
    if (app::Builder::playOnly || !sprite) return;
    const int portSize = Style::PORT_SIZE;
    bool pending = !input || !output;
    // 1. End points: the right edge of the output's circle, the left edge of the input's. While the node at one
    // end is dragged, the other end's node lies on the canvas: its place is taken into the drag layer's terms.
    auto* layer = ui::BehaviorWindow::instance ? ui::BehaviorWindow::instance->dragArea.get() : nullptr;
    auto place = [&](const Node& node, bool fixedEnd) {
        platform::geom::Point at{node.sprite->x(), node.sprite->y()};
        // `fixedEnd` marks the end whose node stays on the canvas while the other is dragged. Its
        // position goes through global coordinates into the drag layer, where the link's sprite
        // lies meanwhile.
        if (!fixedEnd || !layer) return at;
        if (auto* parent = node.sprite->parent()) at = parent->localToGlobal(at);
        return layer->globalToLocal(at);
    };
    if (output && output->node->sprite) {
        auto at = place(*output->node, poppedOut && *poppedOut == "input");
        // PORT_SIZE serves as a radius. If it were 8, a port at x 90 in a node at x 200 would
        // start the curve at 90 + 200 + 16 = 306.
        p1 = {output->sprite->x() + at.x + 2 * portSize, output->sprite->y() + at.y + portSize};
    } else {
        // An open end takes the last pointer position, which mouseMoveHandler keeps in the same
        // coordinates.
        p1 = mousePos;
    }
    if (input && input->node->sprite) {
        auto at = place(*input->node, poppedOut && *poppedOut == "output");
        p2 = {input->sprite->x() + at.x, input->sprite->y() + at.y + portSize};
    } else {
        p2 = mousePos;
    }
    // 2. Surface.
    platform::display::Graphics* g = nullptr;
    if (clickMap) {
        if (!workbench) return;
        // The click sprite is shared by the workbench's links, so it is not cleared here: that
        // would wipe the strokes of the others.
        g = workbench->clickSprite->graphics();
    } else {
        g = child->graphics();
        g->clear();
    }
    // 3. Colour and width, later rules winning.
    uint32_t color = input && input->passThrough ? Style::LINK_THROUGH : Style::LINK_TERMINAL;
    if (targetPort && pending) {
        color = Style::LINK_VALID;
        colorPorts(Style::LINK_VALID);
    } else if (pending) {
        color = Style::LINK_PENDING;
        colorPorts(Style::LINK_PENDING);
    } else {
        colorPorts();
    }
    if (deleteWarn) {
        color = Style::LINK_DELETE;
        colorPorts(Style::LINK_DELETE);
    }
    if (highlight) {
        color = Style::LINK_ACTIVE;
        colorPorts(Style::LINK_ACTIVE);
    }
    double width = LINE_SIZE;
    Point a = p1;
    Point b = p2;
    if (clickMap) {
        // The id itself is the colour, so a picked pixel names its link. Ids stay below 1,000,000
        // and fit in 24 bits. The stroke is 16 wide against LINE_SIZE's 4, which makes it easier
        // to hit.
        color = static_cast<uint32_t>(linkId);
        width = 16;
        a = {p1.x + workbench->x(), p1.y + workbench->y()};
        b = {p2.x + workbench->x(), p2.y + workbench->y()};
    }
    // 4.
    g->lineStyle(width, color, 1, true);
    g->moveTo(a.x, a.y);
    // 5. The middle, in whole pixels toward zero.
    auto whole = [](double v) { return std::trunc(v); };
    // Start and half gap are truncated separately: from 10 to 25 the middle is 10 + 7 = 17.
    double midX = whole(a.x) + whole((b.x - a.x) / 2);
    double midY = whole(a.y) + whole((b.y - a.y) / 2);
    Point mid;
    // 6. The curve by the horizontal gap between the ends.
    bool self = input && output && input->node == output->node;
    // With the output at x 100, an input at 80 lies behind it and takes this branch, one at 110 is
    // too near and takes the next, and one at 124 or beyond gets the plain curve.
    if (a.x + 24 > b.x && a.x > b.x) {
        if (self) {
            // A node linked to itself: the curve swings 42 to the right, runs back 80 below the
            // output and rises into the input from the left. The marker sits halfway along that
            // lower run.
            mid = {(a.x - b.x) / 2 + b.x, a.y + 80};
            g->curveTo(a.x + 42, a.y, a.x + 42, a.y + 40);
            g->curveTo(a.x + 42, a.y + 80, a.x, a.y + 80);
            g->lineTo(b.x, a.y + 80);
            g->curveTo(b.x - 42, a.y + 80, b.x - 42, (a.y + 80 - b.y) / 2 + b.y);
            g->curveTo(b.x - 42, b.y, b.x, b.y);
        } else {
            // `s` bends the curve toward the other end, with equal heights counted as upward. From
            // y 50 to y 150 the first bend ends at 68, the middle is at 100 and the last bend
            // starts at 132.
            double s = b.y > a.y ? 1 : -1;
            mid = {(a.x - b.x) / 2 + b.x, (a.y - b.y) / 2 + b.y};
            g->curveTo(a.x + 18, a.y, a.x + 18, a.y + 18 * s);
            g->curveTo(a.x + 18, a.y + 36 * s, mid.x, mid.y);
            g->curveTo(b.x - 18, b.y - 36 * s, b.x - 18, b.y - 18 * s);
            g->curveTo(b.x - 18, b.y, b.x, b.y);
        }
    } else if (a.x + 24 > b.x) {
        mid = {(a.x - b.x) / 2 + b.x, midY};
        // The control points lie a quarter of the height from each end: for y 0 to 100 they are at
        // 25 and 75.
        double y1 = whole((b.y - a.y) / 4 + a.y);
        double y2 = whole(b.y - (b.y - a.y) / 4);
        g->curveTo(a.x + 20, y1, mid.x, midY);
        g->curveTo(b.x - 20, y2, b.x, b.y);
    } else {
        mid = {midX, midY};
        // Each control point keeps the height of its own end, so the curve leaves and arrives
        // level. For x 0 to 200, q is 50, the controls are at 50 and 150, and the halves meet at
        // 100.
        double q = whole(std::abs(b.x - a.x)) / 4;
        g->curveTo(a.x + q, a.y, midX, midY);
        g->curveTo(b.x - q, b.y, b.x, b.y);
    }
    // 7.
    g->lineStyle();
    g->endFill();
    // 8.
    if (!clickMap) {
        // Skipped for the click map, whose points are shifted by the workbench's position and
        // would misplace the marker.
        center = mid;
        indicator->setX(center.x);
        indicator->setY(center.y);
    }
}

void Link::activate()
{
    deleteWarn = false;
    // No port lists the link during the drag, so this static reference helps keep it alive until
    // the release.
    pendingLink = shared_from_this();
    auto* stage = sprite ? sprite->stage() : nullptr;
    if (!stage) return;
    using platform::events::Event;
    using platform::events::MouseEvent;
    // The link holds these connections, so handlers that held the link strongly could keep it from
    // ever being freed.
    std::weak_ptr<Link> weak = weak_from_this();
    _stageConnections.push_back(stage->addEventListener(MouseEvent::MOUSE_UP, [weak](Event&) {
        if (auto self = weak.lock()) self->mouseUpHandler();
    }));
    _stageConnections.push_back(stage->addEventListener(MouseEvent::MOUSE_MOVE, [weak](Event&) {
        auto self = weak.lock();
        auto* at = self && self->sprite ? self->sprite->stage() : nullptr;
        if (!at) return;
        // The free end in the terms of the link's parent.
        platform::geom::Point p{at->mouseX(), at->mouseY()};
        if (auto* parent = self->sprite->parent()) p = parent->globalToLocal(p);
        self->mouseMoveHandler(p.x, p.y);
    }));
}

void Link::stopListening()
{
    for (auto& c : _stageConnections) c.disconnect();
    _stageConnections.clear();
}

void Link::mouseMoveHandler(double x, double y)
{
    deleteWarn = false;
    mousePos = {x, y};
    render();
}

void Link::mouseUpHandler()
{
    if (!sprite) return;
    // Keeps the link alive while cleanup or the reset of pendingLink lets go of other owners; both
    // ports' lists get this same pointer.
    auto self = shared_from_this();
    stopListening();
    if (!targetPort) {
        cleanup();
    } else {
        // The end set when the drag began decides which one is missing. Both are in place before
        // the ports list the link, so nobody walking those lists meets a half-made one.
        if (input)
            output = targetPort;
        else
            set_input(targetPort);
        targetPort = nullptr;
        input->links.push_back(self);
        output->links.push_back(self);
        // Both ends are set and targetPort is null by now, so the link leaves its pending colours.
        render();
        output->sortLinks();
        input->node->onLinkChanged();
        output->node->onLinkChanged();
        if (auto* host = input->node->entityClass) host->ensureBehaviorComponent()->addLink(self);
    }
    if (auto* wb = ui::Workbench::get_inFocus()) wb->renderClickMap();
    // cleanup has already reset this for a discarded link; the comparison leaves a different
    // pending link alone.
    if (pendingLink.get() == this) pendingLink.reset();
    ui::Workbench::closeProps();
}

void Link::popOut(const std::string& side)
{
    // The first side wins until popIn, so a second call neither moves the sprite again nor changes
    // which end counts as dragged.
    if (poppedOut) return;
    auto& window = ui::BehaviorWindow::instance;
    if (!sprite || !window) return;
    if (auto* parent = sprite->parent()) parent->removeChild(sprite);
    window->dragArea->addChild(sprite);
    poppedOut = side;
}

void Link::popIn()
{
    if (!sprite) return;
    if (auto* parent = sprite->parent()) parent->removeChild(sprite);
    // Must come before render, which would otherwise still convert the fixed end into the drag
    // layer's coordinates.
    poppedOut.reset();
    ui::Workbench* wb = ui::Workbench::get_inFocus();
    if (!wb) wb = workbench;
    if (wb) wb->platform::display::DisplayObjectContainer::addChildAt(sprite, 0);
    render();
}

} // namespace logic
