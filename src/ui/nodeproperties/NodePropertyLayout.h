#pragma once
// The panel of a node type whose own rows are not built yet: the frame bound to its node (held weakly: the
// panel never keeps a deleted node alive) with the node type's handbook anchor. Node types without settings
// have nothing more in their panel than this.

#include "ui/nodeproperties/PropertyLayout.h"

#include <memory>
#include <string>

namespace ui::nodeproperties {

template <typename N> class NodePropertyLayout : public PropertyLayout {
public:
    // The node first, then the frame's construction, then the anchor (so it is not yet set in populate).
    static std::shared_ptr<NodePropertyLayout> create(N& node, const std::string& anchor)
    {
        auto panel = std::make_shared<NodePropertyLayout>(node);
        panel->construct(nullptr, 0, 0);
        panel->helpLink = anchor;
        return panel;
    }

    explicit NodePropertyLayout(N& n) : node(std::static_pointer_cast<N>(n.weak_from_this().lock())) { }

    std::weak_ptr<N> node;
};

} // namespace ui::nodeproperties
