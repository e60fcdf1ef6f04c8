// The editor view of a node: body, labels, ports, icon, selection frame, error bubble, hover, selection and
// dragging, snapping and placing on a canvas. Nothing of it is built or drawn in a play-only build.
#include "app/Builder.h"
#include "app/Grid.h"
#include "assets/AssetLoader.h"
#include "components/Label.h"
#include "components/SimpleSprite.h"
#include "components/Style.h"
#include "logic/IBehaviorHost.h"
#include "logic/Link.h"
#include "logic/LiveMode.h"
#include "logic/Node.h"
#include "logic/NodeGroup.h"
#include "logic/Port.h"
#include "math/GridUtils.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/events/MouseEvent.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/tween/Actuate.h"
#include "platform/tween/Quad.h"
#include "ui/BehaviorWindow.h"
#include "ui/KeyHandler.h"
#include "ui/NodeErrorPopup.h"
#include "ui/Workbench.h"

#include <algorithm>
#include <cmath>

namespace logic {

using platform::runtime::NumberFormat;

namespace {
// Draws the label at once, because makeRenderable reads its width straight afterwards to align
// port captions.
std::shared_ptr<::components::Label> makeLabel(platform::display::DisplayObjectContainer* parent, double x, double y,
                                               const std::string& text, uint32_t color)
{
    auto label = ::components::Label::create(parent, x, y, text, -1, true);
    label->get_textField()->setTextColor(color);
    label->draw();
    return label;
}

// The drag layer of the open behaviour window, or null.
platform::display::Sprite* dragLayer()
{
    auto& window = ui::BehaviorWindow::instance;
    return window ? window->dragArea.get() : nullptr;
}

// Moves `view` into `parent`, keeping its place on the stage.
void reparentKeepingPlace(platform::display::DisplayObject& view, platform::display::DisplayObjectContainer& parent)
{
    // The position goes through stage coordinates. With unscaled parents, a view at (20, 30) on a
    // canvas at (100, 50) is at (120, 80) on the stage, and a new parent at (0, 0) takes it in at
    // (120, 80).
    platform::geom::Point at{view.x(), view.y()};
    if (auto* old = view.parent()) at = old->localToGlobal(at);
    at = parent.globalToLocal(at);
    // Held across the removal, as the old parent may own the last other reference to the view.
    auto keep = std::static_pointer_cast<platform::display::DisplayObject>(view.shared_from_this());
    if (auto* old = view.parent()) old->removeChild(keep);
    // The ordinary insertion (a canvas is a kit sprite), so the view stays on the stage.
    parent.DisplayObjectContainer::addChildAt(keep, parent.numChildren());
    view.setX(at.x);
    view.setY(at.y);
}
} // namespace

bool Node::isOnStage() const
{
    // A sprite not made yet is on no stage.
    return sprite.made() && sprite->stage() != nullptr;
}

// Header, body and 2 extra, plus one more header height for the status line while a status is set.
// The result therefore changes with the status, and draw has to run again to follow it.
int Node::viewHeight() const
{
    return HEADER_H + bodyHeight + 2 + (_status ? HEADER_H : 0);
}

bool Node::set_selected(bool value)
{
    // The workbench is told only of a selection; deselecting changes nothing but this node.
    if (value)
        if (auto* wb = ui::Workbench::get_inFocus()) wb->set_selectedNode(this);
    _selected = value;
    indicateSelected(value);
    draw();
    return _selected;
}

// Marks the node as selected without telling the workbench, unlike set_selected, and hands it to
// LiveMode.
void Node::showHighlight()
{
    _selected = true;
    indicateSelected(true);
    LiveMode::enableNode(this);
}

// Puts the node on a grid of 90 by 32, after turning its position into whole numbers.
void Node::snap()
{
    if (!sprite) return;
    sprite->setX(math::GridUtils::snapTo(NumberFormat::toInt(sprite->x()), 90));
    sprite->setY(math::GridUtils::snapTo(NumberFormat::toInt(sprite->y()), 32));
}

// Places a node that has no parent yet; one that is still on a canvas is refused and stays there.
// The workbench in focus takes it first and snaps it. With none in focus it goes to the canvas of
// its own class and group, where a group id that counts as empty is passed as the empty string.
void Node::addToWorkbench()
{
    if (!sprite) return;
    if (sprite->parent()) {
        QLOG("Error, node '", toString(), "' already has a parent, cannot add to new Workbench");
        return;
    }
    if (auto* wb = ui::Workbench::get_inFocus()) {
        wb->addNode(this);
        snap();
        return;
    }
    const auto& group = get_group();
    auto wb = ui::Workbench::byGroupId(entityClass, NodeGroup::emptyGroupId(group) ? std::string() : *group);
    wb->addNode(this);
    indicateSelected(false);
}

// Builds the view on the first call and refreshes it on later forced ones; a later call without
// force returns at once. Labels, listeners, icon loading and the tag are set up in the first pass
// only, while ports, icon position and status are brought up to date in each pass.
void Node::makeRenderable(bool force)
{
    if (app::Builder::playOnly || !sprite) return;
    if (_renderable && !force) return;
    bool first = !_renderable;
    if (first) {
        _background = std::make_shared<::components::SimpleSprite>();
        sprite->addChild(_background);
        if (!name) name = "Node";
        _label = makeLabel(sprite.get(), 4, 0, *name, ::components::Style::LABEL_TEXT);
        _tagLabel = makeLabel(sprite.get(), 0, 0, "", ::components::Style::NODE_LABEL);
        _statusLabel = makeLabel(sprite.get(), 0, 0, "", ::components::Style::HIGHLIGHT1);
    }
    // The frame keeps the height it was drawn with, so a forced pass throws it away and
    // indicateSelected makes a new one when next needed.
    if (force && _hover) {
        if (_hover->parent()) _hover->parent()->removeChild(_hover);
        _hover.reset();
    }
    // Has to be set before draw, indicateSelected and listenForUp are called, because they do
    // nothing for a node without a view.
    _renderable = true;
    draw();
    if (first) {
        // A tag set before the label existed was only stored, so it is applied again to bring its
        // text onto the label.
        set_tag(_tag);
        sprite->setButtonMode(true);
        listenForView();
        if (!iconName.empty()) {
            loader = assets::AssetLoader::create();
            // One request per picture for the whole run, however many nodes show it.
            loader->enqueue(BEHAVIOR_PATH + iconName, iconName, true);
            // The node owns the loader, so a strong reference in the callback could keep both
            // alive for good.
            std::weak_ptr<Node> weak = weak_from_this();
            _viewConnections.push_back(
                loader->addEventListener(assets::AssetLoader::LOAD_COMPLETE, [weak](platform::events::Event&) {
                    if (auto self = weak.lock()) self->addImage();
                }));
            loader->load();
        }
        if (!errorPopup) errorPopup = ui::NodeErrorPopup::create(sprite.get());
        validate();
        displayErrors(std::nullopt);
    }
    for (auto* ports : {&inputs, &outputs}) {
        for (const auto& port : *ports) {
            port->draw();
            // A port without a label is new to this view: it gets its caption and its sprite joins
            // the node here, once. Later passes only move them.
            if (!port->label) {
                std::string text = port->name ? port->name->substr(0, LABEL_MAX) : std::string("null");
                port->label = makeLabel(sprite.get(), 0, 0, text, ::components::Style::PORT_LABEL);
                sprite->addChild(port->sprite);
            }
            bool in = port->flow == Port::INPUT;
            // An input sits xOffset left of the body with its caption to the right of it; an
            // output sits 2 beyond the right edge with its caption ending 2 before it. With a
            // drawWidth of 80 and a caption 40 wide, the output is at 82 and its caption starts at
            // 40.
            port->sprite->setX(in ? -xOffset : drawWidth + 2);
            port->label->setY(NumberFormat::toInt(port->sprite->y() - 5));
            port->label->setX(in ? NumberFormat::toInt(port->sprite->x() + Port::textureSize() + 1)
                                 : NumberFormat::toInt(port->sprite->x() - (port->label->get_width() + 2)));
        }
    }
    alignIcon();
    // Applied again for a status that was set before its label existed; it also moves the line
    // below the body and redraws the body at the new height.
    set_status(_status);
}

// Connects the handlers that stay as long as the view does. Those needed only during a press are
// added by listenForPress and dropped by endPress.
void Node::listenForView()
{
    using platform::events::Event;
    using platform::events::MouseEvent;
    // The sprite may outlive the node on a canvas: every handler checks that the node is still there.
    std::weak_ptr<Node> weak = weak_from_this();
    _viewConnections.push_back(sprite->addEventListener(MouseEvent::ROLL_OVER, [weak](Event& e) {
        auto self = weak.lock();
        if (!self || ui::Workbench::isSelecting()) return;
        e.stopImmediatePropagation();
        self->onRollOver();
    }));
    _viewConnections.push_back(sprite->addEventListener(MouseEvent::ROLL_OUT, [weak](Event&) {
        if (auto self = weak.lock()) self->onRollOut();
    }));
    _viewConnections.push_back(sprite->addEventListener(MouseEvent::MOUSE_DOWN, [weak](Event& e) {
        auto self = weak.lock();
        if (!self || !self->sprite) return;
        auto* stage = self->sprite->stage();
        self->onMouseDown(stage ? stage->mouseX() : 0, stage ? stage->mouseY() : 0);
        // onMouseDown may refuse the press, and dragging then stays false: no press listeners are
        // added and the event goes on to other handlers.
        if (!dragging) return;
        self->listenForPress();
        e.stopImmediatePropagation();
    }));
    listenForUp();
    _viewConnections.push_back(sprite->addEventListener(Event::ADDED_TO_STAGE, [weak](Event&) {
        if (auto self = weak.lock()) self->displayErrors(std::nullopt);
    }));
}

// Renews the sprite's release listener, dropping the old one first so that one release is not
// handled twice. popOut cuts it while the node is on the drag layer, and popIn calls this to
// restore it.
void Node::listenForUp()
{
    _upConnection.disconnect();
    if (!sprite || !_renderable) return;
    std::weak_ptr<Node> weak = weak_from_this();
    _upConnection = sprite->addEventListener(platform::events::MouseEvent::MOUSE_UP, [weak](platform::events::Event&) {
        // The list of press connections doubles as the sign that a press is under way. Both sprite
        // and stage may hear the same release; the first one handled empties the list, and the
        // second then does nothing.
        if (auto self = weak.lock(); self && !self->_pressConnections.empty()) self->onMouseUp();
    });
}

// Follows a press until its release. The pointer is polled on each frame, and the release is taken
// from the stage, because popOut cuts the sprite's own listener and the pointer may be off the
// node by then. Earlier press listeners are ended first, so they never pile up.
void Node::listenForPress()
{
    using platform::events::Event;
    endPress();
    auto* stage = sprite ? sprite->stage() : nullptr;
    if (!stage) return;
    std::weak_ptr<Node> weak = weak_from_this();
    _pressConnections.push_back(sprite->addEventListener(Event::ENTER_FRAME, [weak](Event&) {
        auto self = weak.lock();
        auto* at = self && self->sprite ? self->sprite->stage() : nullptr;
        if (at) self->tick(at->mouseX(), at->mouseY());
    }));
    _pressConnections.push_back(stage->addEventListener(platform::events::MouseEvent::MOUSE_UP, [weak](Event&) {
        if (auto self = weak.lock(); self && !self->_pressConnections.empty()) self->onMouseUp();
    }));
}

void Node::endPress()
{
    for (auto& c : _pressConnections) c.disconnect();
    _pressConnections.clear();
}

// Undoes what makeRenderable and the listen methods hooked up: connections, loader, error bubble
// and blink. The display objects stay where they are. The blink is stopped because it would
// otherwise go on changing the frame.
void Node::releaseView()
{
    endPress();
    _upConnection.disconnect();
    for (auto& c : _viewConnections) c.disconnect();
    _viewConnections.clear();
    if (loader) {
        loader->cleanup();
        loader.reset();
    }
    if (errorPopup) errorPopup->closeAndClear();
    if (_hover) platform::tween::Actuate::stop(_hover);
}

// Runs when the loader has finished. The picture is added before alignIcon is called, since the
// icon's width and height, from which its place is worked out, come from it.
void Node::addImage()
{
    if (!sprite) return;
    if (!icon) {
        icon = std::make_shared<::components::SimpleSprite>();
        sprite->addChild(icon);
    }
    if (loader && loader->hasBitmapData(iconName))
        icon->addChild(platform::display::Bitmap::create(loader->getBitmapData(iconName)));
    alignIcon();
    icon->setAlpha(0.8);
}

void Node::alignIcon()
{
    if (!icon) return;
    icon->setX(drawWidth / 2.0 - icon->width() / 2);
    // An icon turned upside down (flipIcon) keeps its turned place.
    if (icon->scaleY() < 0)
        flipIcon(true);
    else
        icon->setY(HEADER_H + bodyHeight / 2.0 - icon->height() / 2);
}

// A scale of -1 mirrors the icon about its own origin, so the picture then reaches upwards from y
// and y must be its lower edge. With the centre at 40 and a height of 20, the turned icon gets y =
// 48 and covers 28 to 48; the upright one gets y = 30 and covers 30 to 50.
void Node::flipIcon(bool upsideDown)
{
    if (app::Builder::playOnly || !icon) return;
    const double centre = HEADER_H + bodyHeight / 2.0;
    const double h = icon->height();
    if (upsideDown) {
        icon->setScaleY(-1);
        icon->setY(centre + h / 2 - 2);
    } else {
        icon->setY(centre - h / 2);
        icon->setScaleY(1);
    }
}

void Node::onRollOver()
{
    if (ui::Workbench::isSelecting()) return;
    indicateSelected(true);
}

void Node::onRollOut()
{
    if (ui::Workbench::isSelecting()) return;
    indicateSelected(false);
}

void Node::centerAndFocus()
{
    if (!sprite) return;
    double canvasX = 0;
    double canvasY = 0;
    if (auto* parent = sprite->parent()) {
        canvasX = parent->x();
        canvasY = parent->y();
    }
    // The canvas offset is taken off because the sprite's position counts from its canvas. For a
    // display 800 wide, a node 100 wide and a canvas at -200, x becomes 350 + 200 = 550, which
    // appears at 350.
    sprite->setX(NumberFormat::toInt(ui::Workbench::widthDisplay / 2.0 - sprite->width() / 2) - canvasX);
    sprite->setY(NumberFormat::toInt(ui::Workbench::heightDisplay / 2.0 - sprite->height() / 2) - canvasY);
    // Also makes the frame if there is none, so the test below stops only a node whose view has
    // not been built.
    indicateSelected(true);
    if (!_hover) return;
    // Blinks: out, in, out ... seven runs, ending faded out.
    platform::tween::Actuate::tween(_hover, 0.15, {{"alpha", 0}})
        ->ease(platform::tween::Quad::easeOut())
        .repeat(6)
        .reflect(true);
}

// Builds the body from a round cap at each end and a stretched strip between them. The bitmaps are
// made once per node and then only moved and scaled, so a call after each change of height is
// enough.
void Node::draw()
{
    if (app::Builder::playOnly || !_renderable || !sprite) return;
    using platform::display::Bitmap;
    using platform::display::BitmapData;
    // Shared by every node and made once: a theme applied later does not recolour bodies.
    if (!textureRect)
        textureRect = std::make_shared<BitmapData>(10, 10, false, 0xFF000000 | ::components::Style::NODE_BODY);
    if (!textureRound) {
        textureRound = std::make_shared<BitmapData>(drawWidth, 20, true, 0);
        platform::display::Shape shape;
        shape.graphics()->beginFill(::components::Style::NODE_BODY);
        shape.graphics()->drawRoundRect(0, 0, drawWidth, 20, 10, 10);
        shape.graphics()->endFill();
        textureRound->draw(shape);
    }
    if (!_bitmapTop) {
        _bitmapTop = Bitmap::create(textureRound);
        _bitmapMid = Bitmap::create(textureRect);
        _bitmapBtm = Bitmap::create(textureRound);
        _background->addChild(_bitmapTop);
        _background->addChild(_bitmapMid);
        _background->addChild(_bitmapBtm);
    }
    int h = viewHeight();
    _bitmapTop->setY(0);
    _bitmapBtm->setY(h - 20);
    // The strip runs from 10 to h - 10 and fills in the inner round corners of both caps, which
    // are 20 high. For h = 60 its texture of 10 is scaled by 4 and covers 10 to 50, while the
    // lower cap covers 40 to 60.
    _bitmapMid->setY(10);
    _bitmapMid->setScaleX(drawWidth / 10.0);
    _bitmapMid->setScaleY((h - 20) / 10.0);
}

void Node::lightSignal(const Port& port, int value)
{
    indicateSelected(true);
    for (const auto& link : port.links) {
        link->highlight = true;
        link->indicate(value);
        link->render(false);
        LiveMode::enableLink(link.get());
    }
}

// Shows or hides the frame and leaves _selected alone, so hovering, signals and selection can
// share it. Before the view is built the call does nothing.
void Node::indicateSelected(bool on)
{
    if (!_hover) {
        if (!_renderable || !sprite) return;
        // Drawn once with the height of this moment; later only shown and hidden.
        _hover = std::make_shared<platform::display::Shape>();
        _hover->graphics()->lineStyle(2, ::components::Style::LINK_ACTIVE);
        _hover->graphics()->drawRoundRect(-1, -1, drawWidth + 2, viewHeight() + 2, 10, 10);
        sprite->addChild(_hover);
    }
    _hover->setVisible(on);
    // The blink of centerAndFocus ends faded out, so the frame must be made opaque again to be
    // seen.
    if (on) _hover->setAlpha(1);
}

// Keeps the whole tag but shows only its first 12 bytes, ending 4 before the right edge: with a
// drawWidth of 90 and a label 30 wide, x is 56. Before the label exists the tag is only stored.
std::optional<std::string> Node::set_tag(std::optional<std::string> value)
{
    _tag = std::move(value);
    if (_tag && _tagLabel) {
        _tagLabel->set_text(_tag->substr(0, 12));
        _tagLabel->draw();
        _tagLabel->setX(drawWidth - (_tagLabel->get_width() + 4));
    }
    return _tag;
}

// Keeps the status as given; the label gets a copy with line breaks turned into blanks, to stay on
// one line, and cut to 21 bytes. The body is redrawn at the end because the status line makes it
// taller.
std::optional<std::string> Node::set_status(std::optional<std::string> value)
{
    _status = std::move(value);
    if (_status && _statusLabel) {
        std::string text = *_status;
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::replace(text.begin(), text.end(), '\r', ' ');
        _statusLabel->set_text(text.substr(0, 21));
        _statusLabel->draw();
        _statusLabel->setX(NumberFormat::toInt(drawWidth / 2.0 - _statusLabel->get_width() / 2));
        _statusLabel->setY(HEADER_H + bodyHeight);
        draw();
    }
    return _status;
}

// A message passed in is stored after validate has run, so validate cannot replace it. Without
// one, the error the node already holds is shown, or the bubble is closed if there is none.
void Node::displayErrors(const std::optional<std::string>& message)
{
    if (app::Builder::playOnly) return;
    validate();
    if (message) errorMessage = message;
    if (errorMessage) {
        if (!errorPopup) {
            if (!sprite) return;
            errorPopup = ui::NodeErrorPopup::create(sprite.get());
        }
        errorPopup->set_error(*errorMessage);
        errorPopup->open();
    } else if (errorPopup) {
        errorPopup->closeAndClear();
    }
}

// Starts a press but does not lift the node yet; tick does that once the pointer has moved far
// enough, so a plain click stays a click. Refused while selecting, and on a bundle's canvas for a
// node of another group. The group is noted so that onMouseUp can tell whether it changed during
// the drag.
void Node::onMouseDown(double stageX, double stageY)
{
    if (ui::Workbench::isSelecting()) {
        QLOG("skip clicks while selecting");
        return;
    }
    if (auto* wb = ui::Workbench::get_inFocus();
        wb && !wb->groupId.empty() && std::optional(wb->groupId) != get_group()) {
        QLOG("skip click for wrong groupid: '", wb->groupId, "' vs '", get_group().value_or("null"), "'");
        return;
    }
    moved = false;
    previousGroup = get_group();
    startDragX = stageX;
    startDragY = stageY;
    // To the front of its canvas.
    if (sprite && sprite->parent()) {
        auto* parent = sprite->parent();
        parent->setChildIndex(sprite, parent->numChildren() - 1);
    }
    dragging = true;
}

void Node::tick(double stageX, double stageY)
{
    if (!dragging || !sprite) return;
    if (!moved) {
        // The straight distance from the press point counts: 3 across and 4 down make 5. Once it
        // has been passed, moved stays set, so coming back to the start does not turn the drag
        // into a click.
        if (std::hypot(stageX - startDragX, stageY - startDragY) <= app::Grid::DRAG_THRESHOLD) return;
        popOut();
        moved = true;
    }
    if (ui::Workbench::nodeProps && ui::Workbench::nodeProps->isOpen()) ui::Workbench::closeProps();
    // A fresh number for each pass: redrawPoppedLinks stamps the nodes it visits with it and so
    // stops on loops of links.
    ++linkCycleDetect;
    redrawPoppedLinks();
    sprite->setAlpha(1);
}

// Lifts the node onto the drag layer, which then follows the pointer as a whole. Everything
// downstream through output links comes along, unless Shift is held, when the node goes alone. For
// links A to B to C, dragging B takes C and leaves A.
void Node::popOut()
{
    if (poppedOut) return;
    platform::display::Sprite* layer = dragLayer();
    if (!layer) {
        QLOG("ERROR: no behaviour window, unable to pop out");
        return;
    }
    const bool alone = ui::KeyHandler::shiftDown;
    // The lifted part of the graph, this node first; each node is lifted once (a loop of links ends here).
    std::vector<Node*> lift{this};
    // The list grows while it is walked, hence the index: push_back may invalidate iterators. A
    // node reached by two paths can be listed twice, and the poppedOut test skips the second.
    for (size_t i = 0; i < lift.size(); ++i) {
        Node* n = lift[i];
        if (n->poppedOut || !n->sprite) continue;
        n->poppedOut = true;
        n->poppedOutSingle = alone;
        n->poppedOutLinksRendered = false;
        n->_upConnection.disconnect();
        // Input links are popped out for each lifted node. An output link is handled here only for
        // a node lifted alone; otherwise its target is lifted too and pops it out as an input.
        for (const auto& port : n->inputs)
            for (size_t k = 0; k < port->links.size(); ++k) port->links[k]->popOut("input");
        for (const auto& port : n->outputs)
            for (size_t k = 0; k < port->links.size(); ++k) {
                const auto& link = port->links[k];
                if (alone)
                    link->popOut("output");
                else if (link->targetNode && !link->targetNode->poppedOut)
                    lift.push_back(link->targetNode);
            }
        // Set back to zero before the node's place is worked out in the layer's coordinates;
        // shifting the layer afterwards would carry the nodes away from their places.
        layer->setX(0);
        layer->setY(0);
        reparentKeepingPlace(*n->sprite, *layer);
    }
    if (auto* wb = ui::Workbench::get_inFocus()) wb->setAlpha(1);
    layer->startDrag();
}

// Walks downstream from the dragged node with its own stack instead of recursion, and redraws just
// the links whose shape can have changed.
void Node::redrawPoppedLinks()
{
    std::vector<Node*> pending{this};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        if (n->lastUpdatedLinks == linkCycleDetect) continue;
        n->lastUpdatedLinks = linkCycleDetect;
        for (const auto& port : n->inputs)
            for (size_t k = 0; k < port->links.size(); ++k) {
                Link& link = *port->links[k];
                Node* from = link.output ? link.output->node : nullptr;
                // An input link is drawn once after lifting, then again only if its source stayed
                // on the canvas, as ends that travel together keep its shape. With B and C lifted
                // from A to B to C, the link from A is redrawn in each pass and the one from B to
                // C just in the first.
                if (!n->poppedOutLinksRendered || (from && from->poppedOut != n->poppedOut)) link.render();
            }
        n->poppedOutLinksRendered = true;
        for (const auto& port : n->outputs)
            for (size_t k = 0; k < port->links.size(); ++k) {
                Link& link = *port->links[k];
                // A node lifted alone leaves its targets behind, so its output links stretch and
                // need drawing in each pass. Otherwise the targets draw them as their inputs.
                if (n->poppedOutSingle)
                    link.render();
                else if (link.targetNode)
                    pending.push_back(link.targetNode);
            }
    }
}

// Returns the lifted nodes to the canvas in focus. It is called after a plain click too, where no
// node is lifted and the loop passes over this one.
void Node::popIn()
{
    auto* wb = ui::Workbench::get_inFocus();
    if (!wb) {
        QLOG("ERROR: no workbench in focus, unable to pop in :(");
        return;
    }
    // Every node lifted with this one is dropped, each once; upstream outputs into a dropped node are re-sorted
    // after all have landed, so their link order follows the new heights at once.
    std::vector<Node*> drop{this};
    std::vector<Port*> upstream;
    for (size_t i = 0; i < drop.size(); ++i) {
        Node* n = drop[i];
        if (!n->poppedOut) continue;
        // Cleared before the outputs are followed, so a loop of links leading back here finds the
        // node already dropped and does not list it again.
        n->poppedOut = false;
        n->listenForUp();
        if (n->sprite) {
            reparentKeepingPlace(*n->sprite, *wb);
            // The grid belongs to the canvas, so snapping has to follow the move there, and it
            // comes before the links are updated and sorted from the new place.
            n->snap();
        }
        for (const auto& port : n->inputs) {
            port->updateLinks();
            port->sortLinks();
            for (size_t k = 0; k < port->links.size(); ++k) {
                // A copy of the pointer, so the link stays alive even if the port's list changes
                // during these calls.
                const LinkPtr link = port->links[k];
                link->makeRenderable(wb);
                link->popIn();
                if (link->output) upstream.push_back(link->output);
            }
        }
        for (const auto& port : n->outputs) {
            port->updateLinks();
            port->sortLinks();
            for (size_t k = 0; k < port->links.size(); ++k) {
                const LinkPtr link = port->links[k];
                // Only a node that was lifted alone brings back its own output links; those to
                // nodes lifted with it are brought back by their targets.
                if (n->poppedOutSingle) {
                    link->makeRenderable(wb);
                    link->popIn();
                } else if (link->targetNode && link->targetNode->poppedOut) {
                    drop.push_back(link->targetNode);
                }
            }
        }
        // Reset last, because the loop over the outputs still has to know how the node was lifted.
        n->poppedOutSingle = false;
    }
    for (Port* port : upstream) port->sortLinks();
    wb->setAlpha(1);
}

// Ends a press: without movement it is a click that toggles the selection, with movement it is a
// drop.
void Node::onMouseUp()
{
    if (ui::Workbench::isSelecting()) {
        QLOG("skip clicks up while selecting");
        return;
    }
    // The group is compared only while nothing is being dragged, so a node is still dropped if the
    // canvas in focus changed on the way. A workbench with an empty id also accepts a node whose
    // group counts as empty in another form.
    if (auto* wb = ui::Workbench::get_inFocus(); !dragging && wb && std::optional(wb->groupId) != get_group() &&
                                                 !(wb->groupId.empty() && NodeGroup::emptyGroupId(get_group()))) {
        QLOG("skip click up for wrong groupid:", wb->groupId, " vs ", get_group().value_or("null"));
        return;
    }
    if (!moved) {
        // A click: a second one on the selected node closes its property pop-up and deselects it.
        if (_selected) ui::Workbench::closeProps();
        set_selected(!_selected);
    } else if (_selected) {
        // tick closes the property pop-up during a drag, so it is opened again for a node that was
        // selected.
        ui::Workbench::openProps();
    }
    // The press ends before popIn reconnects the sprite's release listener; with the list already
    // empty, this same release cannot run the method again through it.
    endPress();
    dragging = false;
    popIn();
    if (moved) {
        if (auto* wb = ui::Workbench::get_inFocus()) wb->renderClickMap();
        if (auto* layer = dragLayer()) layer->stopDrag();
    }
    // The editor moved the node into another bundle while it was dragged: it goes there with the nodes linked
    // to it.
    if (get_group() != previousGroup) {
        if (startDragX != 0 && sprite) {
            sprite->setX(startDragX);
            sprite->setY(startDragY);
        }
        if (!NodeGroup::emptyGroupId(get_group()))
            if (auto bundle = NodeGroup::byId(get_group())) bundle->addNode(this);
    }
    // Comes last, when the node's place and group are settled, and runs after a plain click as
    // well.
    if (entityClass) entityClass->sortTriggers();
}

} // namespace logic
