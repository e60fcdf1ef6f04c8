#pragma once
// An interactive object with children, drawn in index order (index 0 at the bottom). Children are owned here;
// each child's parent link points back. Adding to a container on the stage gives the child and its subtree the
// stage and "addedToStage" synchronously, inside the add; removal sends "removedFromStage" first.

#include "platform/display/InteractiveObject.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::display {

class DisplayObjectContainer : public InteractiveObject {
public:
    ~DisplayObjectContainer() override;

    // Appends on top through addChildAt. A child of another container leaves it first; a child of this one
    // moves to the top. A null child, this container or one of its ancestors is refused (logged, null returned).
    virtual DisplayObjectPtr addChild(DisplayObjectPtr child);
    // Inserts at `index` (0 = bottom, numChildren() = top); an index outside that range is logged and nothing
    // changes.
    virtual DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
    // Returns the child; a null child or one that is not a child of this container removes nothing and
    // returns null.
    virtual DisplayObjectPtr removeChild(DisplayObjectPtr child);
    // Goes through removeChild; an index out of range is logged and returns null.
    DisplayObjectPtr removeChildAt(int index);
    // Removes the first child until none is left.
    void removeChildren();

    // True for this container itself and every descendant.
    bool contains(const DisplayObject* object) const;
    int numChildren() const { return static_cast<int>(_children.size()); }
    // Null (logged) for an index out of range.
    DisplayObjectPtr getChildAt(int index) const;
    DisplayObjectPtr getChildByName(const std::string& name) const;
    // -1 when `child` is not a child of this container.
    int getChildIndex(const DisplayObject* child) const;
    // Moves a child to `index` (numChildren() - 1 brings it to the front); out of range or not a child: logged.
    void setChildIndex(DisplayObjectPtr child, int index);
    void swapChildren(const DisplayObjectPtr& first, const DisplayObjectPtr& second);
    const std::vector<DisplayObjectPtr>& children() const { return _children; }

    // False: this container is the target for hits on any of its descendants.
    bool mouseChildren() const { return _mouseChildren; }
    void setMouseChildren(bool value)
    {
        if (value != _mouseChildren) noteTreeChange();
        _mouseChildren = value;
    }

    // List bookkeeping only, for light containers that must not pay for stage propagation: inserts at `index`
    // (a child of another container leaves it through its removeChild first; a child of this one is moved),
    // sets the parent link and marks both render-dirty. It neither passes the stage on nor dispatches "added"
    // or "addedToStage": the subtree gets both when its root is added to an on-stage container the ordinary way.
    // An index outside 0..numChildren() is logged and nothing changes.
    DisplayObjectPtr insertChildRaw(DisplayObjectPtr child, int index);

    DisplayObjectContainer* asContainer() override { return this; }

protected:
    DisplayObjectContainer() = default;

private:
    friend class DisplayObject;
    friend class Stage;

    // Whether `child` may be placed in this container at all (not null, not this, not an ancestor).
    bool canAdopt(const DisplayObjectPtr& child) const;
    // Moves an existing child of this container to `index` (already clamped).
    void moveChild(const DisplayObjectPtr& child, int index);

    std::vector<DisplayObjectPtr> _children;
    bool _mouseChildren = true;
};

using DisplayObjectContainerPtr = std::shared_ptr<DisplayObjectContainer>;

} // namespace platform::display
