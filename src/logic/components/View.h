#pragma once
// The camera: every frame it moves the view to follow its entity inside a rectangle of grid cells, and its
// inputs place the view ("set x", "set y") or give every camera an offset ("move x", "move y", the shake).
// The view position lives in the level's render surface as the negated top-left corner (scroll, bgScroll);
// the node writes those fields and the parallax only when a coordinate changes.

#include "logic/Node.h"

namespace logic::components {

class View : public Node {
public:
    // Offsets added to every camera's view position; 0 after any camera's reset.
    static inline int shakeX = 0;
    static inline int shakeY = 0;
    // prevX and prevY after a reset: the next follow always writes.
    static constexpr int UNSET = -999;

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    // The per-frame follow.
    void trigger(const EntityPtr& entity, double time) override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool flag) override;

    int parallax = 100;
    bool scrollX = true;
    bool scrollY = true;
    int minLeft = 0;
    int maxRight = 0;
    int top = 0;
    int bottom = 0;
    bool repeatBG = false;
    int prevX = 0;
    int prevY = 0;
    bool initialized = false;

private:
    void writeX(const EntityPtr& entity, int x, int output);
    void writeY(const EntityPtr& entity, int y, int output);
};

} // namespace logic::components
