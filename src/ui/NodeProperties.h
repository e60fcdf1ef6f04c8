#pragma once
// The node property pop-up of the behaviour canvas: shown beside the selected node, closed by nodes and links
// through the workbench. This is the least of it the graph core needs: the pop-up's open state and the node it
// belongs to; its window with the node's panel and the OK and Delete buttons come with the behaviour editor.
// Header only, so that the graph core uses it without linking the editor.

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Sprite.h"

#include <memory>

namespace logic {
class Node;
}

namespace ui {

class NodeProperties : public platform::display::Sprite {
public:
    // The pop-up lives on `parent` (the overlay layer); it starts hidden.
    static std::shared_ptr<NodeProperties> create(platform::display::DisplayObjectContainer* parent)
    {
        auto props = std::make_shared<NodeProperties>();
        props->setVisible(false);
        if (parent) parent->addChild(props);
        return props;
    }

    // True exactly while the pop-up is shown.
    bool isOpen() const { return visible(); }
    void open() { setVisible(true); }
    // Hides the pop-up; it stays on its layer, so the workbench can show it again in place.
    void close()
    {
        if (!isOpen()) return;
        setVisible(false);
    }
    // The node whose properties the pop-up shows; the pop-up does not own it.
    void populate(const std::shared_ptr<logic::Node>& node) { _node = node; }
    std::shared_ptr<logic::Node> node() const { return _node.lock(); }

private:
    std::weak_ptr<logic::Node> _node;
};

} // namespace ui
