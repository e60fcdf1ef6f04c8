/*
 * Keeps an ordered child list and each child's parent link in step, and tells listeners and the
 * stage about changes. The full path in is addChildAt: canAdopt vets the child, its old parent's
 * removeChild lets it go, list and link are updated, then events go out and the subtree receives
 * the stage. On the way out, removeChild sends its events while the child is still attached and
 * unlinks it afterwards. Listeners run synchronously and may alter the tree, so parent links and
 * positions are looked at again after a dispatch.
 */
#include "platform/display/DisplayObjectContainer.h"

#include "platform/display/Stage.h"
#include "platform/runtime/Log.h"

#include <algorithm>

namespace platform::display {

namespace {

// The object and its descendants, parents before children, in index order.
void collectSubtree(const DisplayObjectPtr& object, std::vector<DisplayObjectPtr>& out)
{
    out.push_back(object);
    if (auto* container = object->asContainer()) {
        for (const auto& child : container->children()) collectSubtree(child, out);
    }
}

} // namespace

// Children can outlive this container through other shared pointers, so their raw parent links are
// cleared; no events are sent.
DisplayObjectContainer::~DisplayObjectContainer()
{
    for (auto& child : _children) child->_parent = nullptr;
}

bool DisplayObjectContainer::canAdopt(const DisplayObjectPtr& child) const
{
    if (!child) {
        QLOG("ERROR: cannot add a null child");
        return false;
    }
    if (child.get() == this) {
        QLOG("ERROR: a container cannot be added to itself");
        return false;
    }
    if (dynamic_cast<const Stage*>(child.get())) {
        QLOG("ERROR: the stage cannot be added to a container");
        return false;
    }
    // The walk goes up from this container, so a match means the child is an ancestor. With A
    // holding B, adding A to B is refused; the resulting loop would leave contains and
    // collectSubtree running forever.
    if (const auto* c = child->asContainer(); c && c->contains(this)) {
        QLOG("ERROR: a container cannot be added to one of its own descendants");
        return false;
    }
    return true;
}

DisplayObjectPtr DisplayObjectContainer::addChild(DisplayObjectPtr child)
{
    return addChildAt(child, numChildren());
}

DisplayObjectPtr DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index)
{
    if (!canAdopt(child)) return nullptr;
    if (index < 0 || index > numChildren()) {
        QLOG("ERROR: Invalid index position ", index);
        return nullptr;
    }
    // Keeps the container alive while listeners run, as one of them may drop the last outside
    // reference; lock() just gives null when no shared pointer owns it.
    auto self = weak_from_this().lock();
    if (child->_parent == this) {
        // The child is already counted, so with three children the permitted index 3 becomes 2,
        // the last slot.
        moveChild(child, std::min(index, numChildren() - 1));
        return child;
    }
    if (child->_parent) {
        child->_parent->removeChild(child);
        // A removal listener may have given the child a new parent; inserting it anyway would put
        // it in two lists.
        if (child->_parent) {
            QLOG("ERROR: child was re-parented while it was being removed; not added");
            return nullptr;
        }
    }
    // Listeners may also have shrunk this list: index 3 becomes 2 when only two children remain.
    index = std::min(index, numChildren());
    _children.insert(_children.begin() + index, child);
    child->_parent = this;
    child->invalidate();

    events::Event added(events::Event::ADDED, true);
    child->dispatchEvent(added);

    // Read after the dispatch, because an ADDED listener may have detached the child or this
    // container.
    Stage* s = stage();
    if (!s || child->_parent != this) return child;
    // The whole subtree gets the stage first; then each member hears of it, parents before children.
    std::vector<DisplayObjectPtr> subtree;
    // The snapshot shares ownership, so listeners can change the tree without disturbing the loops
    // below.
    collectSubtree(child, subtree);
    for (auto& o : subtree) o->assignStage(s);
    for (auto& o : subtree) {
        if (o->stage() != s) continue; // taken off again by an earlier listener
        events::Event addedToStage(events::Event::ADDED_TO_STAGE);
        o->dispatchEvent(addedToStage);
    }
    return child;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(DisplayObjectPtr child)
{
    if (!child || child->_parent != this) return nullptr;
    auto self = weak_from_this().lock();
    DisplayObjectPtr keep = child;

    events::Event removed(events::Event::REMOVED, true);
    child->dispatchEvent(removed);

    Stage* s = stage();
    if (s) {
        std::vector<DisplayObjectPtr> subtree;
        collectSubtree(child, subtree);
        for (auto& o : subtree) {
            if (!o->stage()) continue;
            events::Event removedFromStage(events::Event::REMOVED_FROM_STAGE);
            o->dispatchEvent(removedFromStage);
        }
    }
    // A listener may have moved the child meanwhile; then it is no longer ours to take off.
    if (child->_parent != this) return keep;
    // Searched only now, since listeners may have changed the order.
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) _children.erase(it);
    child->_parent = nullptr;
    invalidate();
    if (s) {
        // Collected afresh because listeners may have altered the subtree. The stage is cleared
        // last, so REMOVED_FROM_STAGE listeners can still reach it.
        std::vector<DisplayObjectPtr> subtree;
        collectSubtree(child, subtree);
        for (auto& o : subtree) o->assignStage(nullptr);
    }
    return keep;
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index)
{
    if (index < 0 || index >= numChildren()) {
        QLOG("ERROR: removeChildAt: no child at index ", index);
        return nullptr;
    }
    return removeChild(_children[static_cast<size_t>(index)]);
}

void DisplayObjectContainer::removeChildren()
{
    while (!_children.empty()) {
        size_t before = _children.size();
        // Passing by value copies the pointer out of the list, so erasing its slot leaves
        // removeChild's argument valid.
        removeChild(_children.front());
        if (_children.size() >= before) break; // an override refused: do not spin
    }
}

bool DisplayObjectContainer::contains(const DisplayObject* object) const
{
    // Costs one step per level of depth instead of a search through the subtree; null gives false.
    for (const DisplayObject* o = object; o; o = o->_parent) {
        if (o == this) return true;
    }
    return false;
}

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const
{
    if (index < 0 || index >= numChildren()) {
        QLOG("ERROR: getChildAt: no child at index ", index);
        return nullptr;
    }
    return _children[static_cast<size_t>(index)];
}

DisplayObjectPtr DisplayObjectContainer::getChildByName(const std::string& name) const
{
    // Looks at direct children only; among equal names the lowest index wins.
    for (const auto& child : _children) {
        if (child->name() == name) return child;
    }
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const
{
    for (size_t i = 0; i < _children.size(); ++i) {
        if (_children[i].get() == child) return static_cast<int>(i);
    }
    return -1;
}

void DisplayObjectContainer::moveChild(const DisplayObjectPtr& child, int index)
{
    int current = getChildIndex(child.get());
    if (current < 0 || current == index) return;
    // The reference may be to the very slot being erased, so a copy is held. The index is the
    // final position: moving A to 2 in A B C D leaves B C D, then gives B C A D.
    DisplayObjectPtr keep = child;
    _children.erase(_children.begin() + current);
    _children.insert(_children.begin() + index, keep);
    invalidate();
}

void DisplayObjectContainer::setChildIndex(DisplayObjectPtr child, int index)
{
    if (!child || child->_parent != this) {
        QLOG("ERROR: setChildIndex: not a child of this container");
        return;
    }
    if (index < 0 || index >= numChildren()) {
        QLOG("ERROR: setChildIndex: index ", index, " out of range");
        return;
    }
    moveChild(child, index);
}

void DisplayObjectContainer::swapChildren(const DisplayObjectPtr& first, const DisplayObjectPtr& second)
{
    int i = getChildIndex(first.get());
    int j = getChildIndex(second.get());
    if (i < 0 || j < 0) {
        QLOG("ERROR: swapChildren: not a child of this container");
        return;
    }
    std::swap(_children[static_cast<size_t>(i)], _children[static_cast<size_t>(j)]);
    invalidate();
}

DisplayObjectPtr DisplayObjectContainer::insertChildRaw(DisplayObjectPtr child, int index)
{
    if (!canAdopt(child)) return nullptr;
    if (index < 0 || index > numChildren()) {
        QLOG("ERROR: Invalid index position ", index);
        return nullptr;
    }
    if (child->_parent == this) {
        moveChild(child, std::min(index, numChildren() - 1));
        return child;
    }
    if (child->_parent) {
        child->_parent->removeChild(child);
        // Leaving the old parent still dispatches events, so the link is checked and the index
        // clamped again, as in addChildAt.
        if (child->_parent) return nullptr;
    }
    index = std::min(index, numChildren());
    _children.insert(_children.begin() + index, child);
    child->_parent = this;
    child->invalidate();
    return child;
}

} // namespace platform::display
