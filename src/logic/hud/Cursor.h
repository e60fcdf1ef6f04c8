#pragma once
// The node that shows ("on") or hides ("off") the mouse pointer during play, for games that draw their own or
// want none. A plain node without component or settings; the pointer stays as the last signal left it until
// another one or the return to the editor.

#include "logic/Node.h"

#include <string>

namespace logic::hud {

class Cursor : public Node {
public:
    static inline const std::string TYPE = "logic.hud.Cursor";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
};

} // namespace logic::hud
