#pragma once
// Opens a web page in a new browser window. Only http and https addresses are opened (the platform refuses
// anything else); a refusal or a missing address is kept on the node as its error message and shown in its
// error pop-up when it has an editor view.

#include "logic/Node.h"

#include <optional>
#include <string>

namespace logic::gameflow {

class Link : public Node {
public:
    inline static const std::string TARGET = "_blank";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;

    std::optional<std::string> url;
};

} // namespace logic::gameflow
