#pragma once
// What a listener's handler receives: the event and the two bodies, int1 matching the listener's first
// options and int2 its second. Both bodies are kept alive for the length of the call.

#include "platform/physics/CbEvent.h"

#include <memory>

namespace platform::physics {

class Body;
class InteractionListener;

struct InteractionCallback {
    CbEvent event = CbEvent::BEGIN;
    std::shared_ptr<InteractionListener> listener;
    std::shared_ptr<Body> int1;
    std::shared_ptr<Body> int2;
};

} // namespace platform::physics
