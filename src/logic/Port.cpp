/*
 * Keeps a port's id, its links and its drawn handle in step. In play only the constructor stops
 * once the id and sprite holder exist, without listeners or a shape to draw with. In the editor,
 * pressing a handle starts a link held in Link::pendingLink, and handles the pointer then crosses
 * offer or withdraw themselves as its other end. Link targets are read through a cached copy that
 * the LinkList change count keeps current.
 */
#include "logic/Port.h"

#include "app/Builder.h"
#include "components/Label.h"
#include "components/SimpleSprite.h"
#include "components/Style.h"
#include "logic/Delivery.h"
#include "logic/Link.h"
#include "logic/Node.h"
#include "logic/NodeGroupInput.h"
#include "logic/NodeGroupOutput.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/events/MouseEvent.h"
#include "platform/geom/Matrix.h"
#include "platform/runtime/Log.h"
#include "ui/Workbench.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace logic {

Port::Port(Node* owner, bool kind, int idx, uint32_t color, uint32_t border)
    : node(owner), index(idx), flow(kind), _color(color), _border(border)
{
    textures();
    updateId(node->get_id(), idx);
    sprite = ViewSprite(!app::Builder::playOnly);
    if (app::Builder::playOnly) return;
    sprite->setButtonMode(true);
    using platform::events::MouseEvent;
    // The listeners capture a raw `this`, so their connections are kept and cut in cleanup() or
    // the destructor. Stopping propagation keeps the press from also reaching listeners further up
    // the display tree.
    _connections.push_back(sprite->addEventListener(MouseEvent::MOUSE_DOWN, [this](platform::events::Event& e) {
        e.stopPropagation();
        mouseDownHandler();
    }));
    _connections.push_back(
        sprite->addEventListener(MouseEvent::MOUSE_OUT, [this](platform::events::Event&) { mouseOutHandler(); }));
    _connections.push_back(
        sprite->addEventListener(MouseEvent::MOUSE_OVER, [this](platform::events::Event&) { mouseOverHandler(); }));
    _child = std::make_shared<platform::display::Shape>();
}

Port::~Port()
{
    for (auto& c : _connections) c.disconnect();
}

int Port::textureSize()
{
    // Fixed with the theme's start values; a theme applied later does not change it.
    static const int SIZE = ::components::Style::PORT_OUTLINE + 2 * ::components::Style::PORT_SIZE;
    return SIZE;
}

std::unordered_map<uint32_t, std::unordered_map<uint32_t, std::shared_ptr<platform::display::BitmapData>>>&
Port::textures()
{
    static std::unordered_map<uint32_t, std::unordered_map<uint32_t, std::shared_ptr<platform::display::BitmapData>>>
        pictures;
    return pictures;
}

// The id is the node id, `i` for an input or `o` for an output, then the index: node id `12` and
// index 3 give `12i3` on an input.
const std::string& Port::updateId(const std::string& nodeId, int idx)
{
    index = idx;
    // Built in place: a graph read makes one per port.
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, idx);
    _id.assign(nodeId);
    _id.push_back(flow ? 'i' : 'o');
    _id.append(digits, written.ptr);
    // Each link stores the index of the input it leads to, so renumbering an input must rewrite
    // that copy; the change call then makes cached targets refresh.
    if (flow == INPUT) {
        for (const auto& l : links)
            if (l->input == this) l->targetIndex = idx;
        LinkList::changed();
    }
    if (auto in = _nodeGroupInput.lock()) {
        in->portId = _id;
        QLOG("update nodeGroupInput port id:", _id);
    }
    if (auto out = _nodeGroupOutput.lock()) {
        out->portId = _id;
        QLOG("update nodeGroupOutput port id:", _id);
    }
    return _id;
}

// Null leaves the earlier binding in place. The weak binding is stored before the label check, so
// a port without a label still passes later id changes on; only the text is skipped.
void Port::set_nodeGroupInput(const std::shared_ptr<NodeGroupInput>& value)
{
    if (!value) {
        QLOG("ERROR: failed to set null nodeGroupInput");
        return;
    }
    _nodeGroupInput = value;
    if (!label) {
        QLOG("Unable to set nodegroup text for null label");
        return;
    }
    const auto& tag = value->get_tag();
    label->set_text(tag ? tag->substr(0, Node::LABEL_MAX) : std::string());
}

// Adding the node's y to the port's lets ports on different nodes compare on one scale: a port at
// 10 in a node at 200 gives 210. A node without a sprite counts as 0.
double Port::linkKey(const Link& link)
{
    if (!link.input || !link.input->sprite) return std::nan("");
    double nodeY = link.input->node->sprite ? link.input->node->sprite.y() : 0.0;
    return link.input->sprite.y() + nodeY;
}

int Port::linkOrder(const Link& a, const Link& b)
{
    double ka = linkKey(a);
    double kb = linkKey(b);
    if (kb < ka) return 1;
    if (kb > ka) return -1;
    return 0;
}

void Port::sortLinks()
{
    if (links.size() < 2) return;
    links.stableSort([](const LinkPtr& a, const LinkPtr& b) { return linkOrder(*a, *b) < 0; });
}

// Fills the cache that targets() hands out. A single link uses the inline slot; with two or more,
// all of them, the first included, go to the vector, because targets() returns just one of the two
// places. Storing the change count marks the copy as current.
void Port::copyTargets() const
{
    Target* out = &_firstTarget;
    if (links.size() > 1) {
        _moreTargets.resize(links.size());
        out = _moreTargets.data();
    }
    for (size_t i = 0; i < links.size(); ++i) out[i] = {links[i]->targetNode, links[i]->targetIndex};
    _targetsAt = LinkList::changes();
}

void Port::removeLink(const Link* link)
{
    auto at = std::find_if(links.begin(), links.end(), [&](const LinkPtr& l) { return l.get() == link; });
    if (at == links.end()) return;
    // Retire first: after the erase, `at` no longer names the link and the list's reference is
    // gone.
    Delivery::retire(*at);
    links.erase(at);
}

void Port::updateLinks()
{
    for (size_t i = 0; i < links.size(); ++i) links[i]->render(false);
}

void Port::cleanup()
{
    for (auto& c : _connections) c.disconnect();
    _connections.clear();
    // Each link's cleanup takes it out of this list: walk a copy.
    auto copy = links;
    for (const auto& l : copy) l->cleanup();
    // Links still listed after their own cleanup are retired before clear() drops them; the
    // references in the copy follow.
    for (auto& l : links) Delivery::retire(l);
    links.clear();
    for (auto& l : copy) Delivery::retire(l);
}

std::string Port::toString() const
{
    return "[Port] (" + _id + "): '" + (label ? label->get_text() : std::string()) + "' " +
           (flow ? "input" : "output") + " on Node:" + (node ? node->toString() : std::string("null"));
}

} // namespace logic

namespace logic {

void Port::draw(int64_t color, int64_t border)
{
    if (app::Builder::playOnly || !_child) return;
    // The parameters are 64 bits wide, so every 32-bit colour is non-negative and a negative
    // number can mean the port's own colour.
    uint32_t fill = color < 0 ? _color : static_cast<uint32_t>(color);
    uint32_t outline = border < 0 ? _border : static_cast<uint32_t>(border);
    if (!_bitmap) {
        _bitmap = platform::display::Bitmap::create();
        _bitmap->setX(-(::components::Style::PORT_SIZE / 2.0));
        _bitmap->setY(-(::components::Style::PORT_SIZE / 2.0));
        sprite->addChild(_bitmap);
    }
    auto& byBorder = textures()[outline];
    auto found = byBorder.find(fill);
    if (found != byBorder.end()) {
        if (_bitmap->bitmapData() != found->second) _bitmap->setBitmapData(found->second);
        return;
    }
    QLOG("new port texture created");
    auto picture = std::make_shared<platform::display::BitmapData>(textureSize(), textureSize(), true, 0);
    // The map and the bitmap share this one object, so painting it below also fills the cached
    // entry that later ports with the same two colours will show.
    byBorder[fill] = picture;
    _bitmap->setBitmapData(picture);
    QLOG("draw new port");
    const int size = ::components::Style::PORT_SIZE;
    auto* g = _child->graphics();
    g->clear();
    g->beginFill(fill, 1);
    g->lineStyle(::components::Style::PORT_OUTLINE, outline);
    g->drawCircle(size, size, size);
    g->endFill();
    platform::geom::Matrix m;
    m.translate(size / 2.0, size / 2.0);
    picture->draw(*_child, &m);
}

void Port::mouseDownHandler()
{
    draw(::components::Style::LINK_PENDING, ::components::Style::LINK_PENDING);
    auto link = Link::create();
    link->makeRenderable(ui::Workbench::get_inFocus());
    Link::pendingLink = link;
    if (flow == INPUT)
        link->set_input(this);
    else
        link->output = this;
    // Activation comes last, once the link is pending and has the pressed port as its input or
    // output.
    link->activate();
}

void Port::mouseOverHandler()
{
    if (auto link = Link::pendingLink) {
        // setTargetPort both offers this port and answers whether it fits, which picks the colour;
        // mouseOutHandler() takes the offer back with null.
        uint32_t c = link->setTargetPort(this) ? ::components::Style::LINK_VALID : ::components::Style::LINK_DELETE;
        draw(c, c);
        return;
    }
    draw(::components::Style::LINK_PENDING, ::components::Style::LINK_PENDING);
}

void Port::mouseOutHandler()
{
    if (auto link = Link::pendingLink) link->setTargetPort(nullptr);
    draw();
}

} // namespace logic
