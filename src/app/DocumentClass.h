#pragma once
// The document root as the start-up builds it: a Main that puts itself under `current` before its own
// construction runs, so the controller it creates is on the stage from the start.

#include "app/Main.h"

#include <memory>

namespace app {

class DocumentClass : public Main {
public:
    static std::shared_ptr<DocumentClass> create(const platform::display::DisplayObjectContainerPtr& current);
};

} // namespace app
