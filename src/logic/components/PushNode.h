#pragma once
// What Motor and Impulse share: both push the body of the entity whose graph runs along x, along y (a positive
// "y" pushes upward) or along its facing, and send every signal on; they differ in the body operation and so in
// its scale, in their log text for a bodiless entity and in their validation text.

#include "core/IPhysics.h"
#include "logic/properties/ActionNode.h"

#include <string>

namespace logic::components {

class PushNode : public properties::ActionNode {
public:
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    // The validation text when the class does not move (its bodies are static), none otherwise.
    void validate() override;

protected:
    void constructPush(IBehaviorHost& host, const Value* data, std::string label, std::string icon);
    // The body operation, in the body interface's units.
    virtual void push(core::IPhysics& physics, double x, double y) = 0;
    virtual const char* noBodyText() const = 0;
    virtual const char* notMovableText() const = 0;
};

} // namespace logic::components
