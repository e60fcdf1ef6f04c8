#include "logic/Delivery.h"

#include "logic/Node.h"
#include "platform/runtime/Log.h"

namespace logic {

void Delivery::retire(std::shared_ptr<void> object)
{
    if (!object) return;
    if (_depth == 0) return; // dropped here, at the end of this call
    _retired.push_back(std::move(object));
}

void Delivery::enterDeep(const Node* sender)
{
    _abandoned = true;
    ++_cutFlows;
    QLOG("ERROR: signal nested deeper than ", MAX_DEPTH, " links (a loop of links?) at node ",
         sender ? sender->toString() : std::string("?"), "; the rest of this flow is dropped");
}

void Delivery::flush()
{
    _abandoned = false;
    // Releasing an object may run code that retires more; swap first so the list is never walked while it grows.
    while (!_retired.empty()) {
        std::vector<std::shared_ptr<void>> batch;
        batch.swap(_retired);
        batch.clear();
    }
}

} // namespace logic
