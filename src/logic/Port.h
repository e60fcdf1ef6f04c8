#pragma once
// One numbered input or output of a node: the id under which links are stored, the links attached to it (for an
// output kept in link order: ascending canvas height of the input port each leads to, ties in the order added)
// and, in the editor, the small round handle from which links are dragged. The node owns its ports; `node` is a
// back-link, and the links hold the port by a raw back-link that their cleanup clears.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace components {
class SimpleSprite;
class Label;
} // namespace components
namespace platform::display {
class Bitmap;
class BitmapData;
class Shape;
} // namespace platform::display
#include "logic/LinkList.h"
#include "logic/ViewSprite.h"
#include "platform/events/Connection.h"

namespace logic {

class Node;
class Link;
class NodeGroupInput;
class NodeGroupOutput;
using LinkPtr = std::shared_ptr<Link>;

// On a cache line of its own: a signal reads the start of the port (the copy of its targets and the link list)
// at every hop.
class alignas(64) Port {
public:
    static constexpr bool INPUT = true;
    static constexpr bool OUTPUT = false;

    // Where one link leads: its input's node and index.
    struct Target {
        Node* node;
        int index;
    };

    Port(Node* node, bool flow, int index, uint32_t color, uint32_t border);
    ~Port();
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

private:
    // The copy of the links' targets, in link order, as of change count _targetsAt (see LinkList): one inline,
    // more in _moreTargets. First among the fields with the links, which a signal reads at every hop.
    mutable uint64_t _targetsAt = 0;

public:
    LinkList links;

private:
    mutable Target _firstTarget{nullptr, 0};

public:
    Node* node;
    int index;
    bool flow;
    // The handle in the node's view; its y is the port's place in the node, which orders links (made at
    // construction in the editor, when first reached for in play only).
    ViewSprite sprite;
    std::shared_ptr<::components::Label> label;
    std::optional<std::string> name;
    bool selfLinkable = false;
    bool passThrough = true;
    uint32_t _color;
    uint32_t _border;

    // Rebuilds the id from the node id, the kind letter and the index, and passes it to a bound bundle node.
    const std::string& updateId(const std::string& nodeId, int index);
    const std::string& get_id() const { return _id; }
    const std::string& set_id(std::string value) { return _id = std::move(value); }

    std::shared_ptr<NodeGroupInput> get_nodeGroupInput() const { return _nodeGroupInput.lock(); }
    void set_nodeGroupInput(const std::shared_ptr<NodeGroupInput>& value);
    std::shared_ptr<NodeGroupOutput> get_nodeGroupOutput() const { return _nodeGroupOutput.lock(); }
    void set_nodeGroupOutput(const std::shared_ptr<NodeGroupOutput>& value) { _nodeGroupOutput = value; }

    // Where each of `links` leads, index for index; copied again when a link anywhere changed since.
    const Target* targets() const
    {
        if (_targetsAt != LinkList::changes()) copyTargets();
        return links.size() <= 1 ? &_firstTarget : _moreTargets.data();
    }

    // The canvas height of the input port a link leads to: its sort key.
    static double linkKey(const Link& link);
    static int linkOrder(const Link& a, const Link& b);
    void sortLinks();
    void removeLink(const Link* link);
    void updateLinks();
    void draw(int64_t color = -1, int64_t border = -1);
    void cleanup();
    std::string toString() const;

    void mouseOverHandler();
    void mouseOutHandler();
    void mouseDownHandler();

    // Edge in pixels of every cached port picture, fixed when the program's statics are set up.
    static int textureSize();
    // Pictures shared by every port: outline colour -> fill colour -> picture.
    static std::unordered_map<uint32_t, std::unordered_map<uint32_t, std::shared_ptr<platform::display::BitmapData>>>&
    textures();

private:
    void copyTargets() const;

    mutable std::vector<Target> _moreTargets;
    std::string _id;
    std::weak_ptr<NodeGroupInput> _nodeGroupInput;
    std::weak_ptr<NodeGroupOutput> _nodeGroupOutput;
    std::shared_ptr<platform::display::Shape> _child;
    std::shared_ptr<platform::display::Bitmap> _bitmap;
    std::vector<platform::events::Connection> _connections;
};

} // namespace logic
