#pragma once
// The canvas of one behaviour graph level: an entity class's top graph or the inside of one bundle. This is the
// least the graph core needs of it (the stack with the canvas in focus, the canvas of a bundle by id, the node
// set and the link table); the behaviour editor adopts it with its zoom, click map, wheel menu and pop-ups.
// Header only, so that the graph core uses it without linking the editor.

#include "components/SimpleSprite.h"
#include "platform/runtime/Log.h"

#include <algorithm>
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
        _stack.clear();
        _byGroup.clear();
    }

    // The node property pop-up and the wheel menu come with the editor; nothing is open before it.
    static void closeProps() { }
    void closeWheel() { }

    std::string groupId;
    std::string label;
    // Visible size of the canvas area, pixels.
    static inline int widthDisplay = 0;
    static inline int heightDisplay = 0;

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
    static inline std::vector<std::shared_ptr<Workbench>> _stack;
    static inline std::map<std::pair<const logic::IBehaviorHost*, std::string>, std::shared_ptr<Workbench>> _byGroup;
};

} // namespace ui

#include "logic/Node.h"

namespace ui {

inline void Workbench::addNode(logic::Node* node)
{
    if (!node) return;
    if (std::find(nodes.begin(), nodes.end(), node) != nodes.end())
        QLOG("ERROR: attempting to re-add existing node to workbench");
    else
        nodes.push_back(node);
    if (node->sprite) addChild(std::static_pointer_cast<platform::display::DisplayObject>(node->sprite));
}

inline void Workbench::removeNode(logic::Node* node)
{
    nodes.erase(std::remove(nodes.begin(), nodes.end(), node), nodes.end());
    if (node && node->sprite && node->sprite->parent() == this)
        removeChild(std::static_pointer_cast<platform::display::DisplayObject>(node->sprite));
}

} // namespace ui
