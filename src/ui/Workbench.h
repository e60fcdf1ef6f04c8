#pragma once
// The canvas of one behaviour graph level: an entity class's top graph or the inside of one bundle. This is the
// least the graph core needs of it (the stack with the canvas in focus, the canvas of a bundle by id, the node
// set and the link table, the click map, the selected node with the property pop-up's open state, the select
// mode flag and the wheel menu's closing); the behaviour editor adopts it with its zoom, pointer handling, wheel
// menus and rubber band. Header only, so that the graph core uses it without linking the editor.

#include "app/Main.h"
#include "components/SimpleSprite.h"
#include "components/WheelMenu.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/geom/Matrix.h"
#include "platform/runtime/Log.h"
#include "ui/NodeProperties.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace logic {
class IBehaviorHost;
class Node;
class Link;
} // namespace logic

namespace ui {

class Workbench : public components::SimpleSprite {
public:
    // The canvas on top of the stack, or null when the stack is empty.
    static Workbench* get_inFocus() { return _stack.empty() ? nullptr : _stack.back().get(); }

    // The canvas of a group of a class; made and remembered when missing.
    static std::shared_ptr<Workbench> byGroupId(const logic::IBehaviorHost* host, const std::string& groupId)
    {
        auto key = std::make_pair(host, groupId);
        auto found = _byGroup.find(key);
        if (found != _byGroup.end()) return found->second;
        auto wb = std::make_shared<Workbench>();
        wb->groupId = groupId;
        _byGroup.emplace(key, wb);
        return wb;
    }
    // The canvas of that group if one was made.
    static std::shared_ptr<Workbench> existing(const logic::IBehaviorHost* host, const std::string& groupId)
    {
        auto found = _byGroup.find(std::make_pair(host, groupId));
        return found == _byGroup.end() ? nullptr : found->second;
    }

    static void push(const std::shared_ptr<Workbench>& wb)
    {
        if (!wb || get_inFocus() == wb.get()) return;
        _stack.push_back(wb);
    }
    static void pop()
    {
        if (!_stack.empty()) _stack.pop_back();
    }
    static void popAll() { _stack.clear(); }
    // Forgets every canvas (the game is unloaded).
    static void forgetAll()
    {
        closeProps();
        closeWheel();
        selectMode = false;
        _stack.clear();
        _byGroup.clear();
    }

    // Rubber-band select mode is on (the editor's select command turns it on for one band); nodes ignore hovers,
    // presses and releases meanwhile.
    static inline bool selectMode = false;
    static bool isSelecting() { return selectMode; }

    // The property pop-up of the selected node, or null.
    static inline std::shared_ptr<NodeProperties> nodeProps;
    // Closes the property pop-up, if any, and forgets it.
    static void closeProps()
    {
        if (!nodeProps) return;
        nodeProps->close();
        // Nothing re-opens a forgotten pop-up: it leaves its layer.
        if (auto* layer = nodeProps->parent())
            layer->removeChild(std::static_pointer_cast<platform::display::DisplayObject>(nodeProps));
        nodeProps.reset();
    }
    // Shows the selected node's pop-up again (after a drag of that node); nothing when none was made.
    static void openProps()
    {
        if (nodeProps) nodeProps->open();
    }

    // The wheel menu of the empty canvas while it is shown.
    static inline std::shared_ptr<components::WheelMenu> wheelMenu;
    static void closeWheel()
    {
        if (!wheelMenu) return;
        wheelMenu->hide();
        if (wheelMenu->parent())
            wheelMenu->parent()->removeChild(std::static_pointer_cast<platform::display::DisplayObject>(wheelMenu));
        wheelMenu.reset();
    }

    std::string groupId;
    std::string label;
    // Visible size of the canvas area, pixels.
    static inline int widthDisplay = 0;
    static inline int heightDisplay = 0;

    // The click map: every link stroked in its own id as colour at CLICKMAP_SCALE of the canvas, on an opaque
    // green that no link id takes.
    static constexpr double CLICKMAP_SCALE = 0.2;
    static constexpr uint32_t CLICKMAP_BG = 0xFF00FF00;
    std::shared_ptr<components::SimpleSprite> clickSprite = std::make_shared<components::SimpleSprite>();
    std::shared_ptr<platform::display::BitmapData> clickMap;
    void renderClickMap();
    // The link whose id the click map holds under a canvas point; null on the background.
    logic::Link* linkAt(double localX, double localY) const;
    // A click on a link deletes it (both its nodes hear of it).
    bool deleteLinkAt(double localX, double localY);

    logic::Node* get_selectedNode() const { return _selectedNode; }
    // Makes `node` (or none) the selected node: the open pop-up closes; a node gets a new pop-up on the overlay
    // layer, open and showing it, and the node selected before is deselected.
    logic::Node* set_selectedNode(logic::Node* node);

    // Nodes shown on this canvas, in the order added.
    std::vector<logic::Node*> nodes;
    std::map<int, logic::Link*> linkTable;

    void addNode(logic::Node* node);
    void removeNode(logic::Node* node);
    void addLink(logic::Link* link, int id)
    {
        if (linkTable.count(id)) return;
        linkTable.emplace(id, link);
    }
    void removeLink(int id) { linkTable.erase(id); }

    void cleanup()
    {
        closeProps();
        _selectedNode = nullptr;
        if (get_inFocus() == this) pop();
        nodes.clear();
        linkTable.clear();
        for (auto it = _byGroup.begin(); it != _byGroup.end();) {
            if (it->second.get() == this)
                it = _byGroup.erase(it);
            else
                ++it;
        }
    }

private:
    logic::Node* _selectedNode = nullptr;
    static inline std::vector<std::shared_ptr<Workbench>> _stack;
    static inline std::map<std::pair<const logic::IBehaviorHost*, std::string>, std::shared_ptr<Workbench>> _byGroup;
};

} // namespace ui

#include "logic/Link.h"
#include "logic/Node.h"
#include "logic/Port.h"

namespace ui {

inline void Workbench::addNode(logic::Node* node)
{
    if (!node) return;
    if (std::find(nodes.begin(), nodes.end(), node) != nodes.end())
        QLOG("ERROR: attempting to re-add existing node to workbench");
    else
        nodes.push_back(node);
    // The ordinary insertion (not the kit's list-only one), so a node on a shown canvas is on the stage.
    if (node->sprite) DisplayObjectContainer::addChildAt(node->sprite.ptr(), numChildren());
}

inline logic::Node* Workbench::set_selectedNode(logic::Node* node)
{
    closeProps();
    if (node) {
        nodeProps = NodeProperties::create(app::Main::overlay.get());
        logic::Node* previous = _selectedNode;
        _selectedNode = nullptr;
        if (previous && previous != node) previous->set_selected(false);
        nodeProps->open();
        nodeProps->populate(node->shared_from_this());
    }
    return _selectedNode = node;
}

inline void Workbench::renderClickMap()
{
    double right = 1;
    double bottom = 1;
    clickSprite->graphics()->clear();
    for (const auto& [id, link] : linkTable) {
        link->render(true);
        right = std::max({right, link->p1.x + x() + 16, link->p2.x + x() + 16});
        bottom = std::max({bottom, link->p1.y + y() + 96, link->p2.y + y() + 96});
    }
    int w = std::max(1, static_cast<int>(std::ceil(right * CLICKMAP_SCALE)));
    int h = std::max(1, static_cast<int>(std::ceil(bottom * CLICKMAP_SCALE)));
    if (!clickMap || clickMap->width() < w || clickMap->height() < h)
        clickMap = std::make_shared<platform::display::BitmapData>(std::max(w, clickMap ? clickMap->width() : 0),
                                                                   std::max(h, clickMap ? clickMap->height() : 0),
                                                                   false, CLICKMAP_BG);
    clickMap->fillRect(clickMap->rect(), CLICKMAP_BG);
    platform::geom::Matrix scale;
    scale.scale(CLICKMAP_SCALE, CLICKMAP_SCALE);
    // Without smoothing: a pixel holds exactly one link's id or the background.
    clickMap->draw(*clickSprite, &scale, nullptr, platform::display::BlendMode::NORMAL, nullptr, false);
}

inline logic::Link* Workbench::linkAt(double localX, double localY) const
{
    if (!clickMap || scaleX() != 1 || scaleY() != 1) return nullptr;
    int px = static_cast<int>(CLICKMAP_SCALE * localX);
    int py = static_cast<int>(CLICKMAP_SCALE * localY);
    if (px < 0 || py < 0 || px >= clickMap->width() || py >= clickMap->height()) return nullptr;
    auto found = linkTable.find(static_cast<int>(clickMap->getPixel(px, py)));
    return found == linkTable.end() ? nullptr : found->second;
}

inline bool Workbench::deleteLinkAt(double localX, double localY)
{
    QLOG("check for link");
    logic::Link* link = linkAt(localX, localY);
    if (!link) return false;
    QLOG("found link to delete:", link->linkId);
    std::vector<std::shared_ptr<logic::Node>> noted;
    for (logic::Port* p : {link->input, link->output})
        if (p && p->node) noted.push_back(p->node->shared_from_this());
    link->cleanup();
    for (const auto& n : noted) n->onLinkChanged();
    renderClickMap();
    return true;
}

inline void Workbench::removeNode(logic::Node* node)
{
    nodes.erase(std::remove(nodes.begin(), nodes.end(), node), nodes.end());
    // A node taken off the canvas is no longer its selected node.
    if (node && node == _selectedNode) {
        closeProps();
        _selectedNode = nullptr;
    }
    if (node && node->sprite.parent() == this) removeChild(node->sprite.ptr());
}

} // namespace ui
