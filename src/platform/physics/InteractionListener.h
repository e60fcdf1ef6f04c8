#pragma once
// Tells a handler when bodies carrying two tags start to interact, keep interacting or stop. Matching is
// per pair of bodies, whatever the number of their shapes. A listener works while it is in a space's
// listener list; the space holds it, and handlers run after the step, never inside it.

#include "platform/physics/CbEvent.h"
#include "platform/physics/CbType.h"
#include "platform/physics/InteractionCallback.h"
#include "platform/physics/InteractionType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::physics {

class Space;

class InteractionListener {
public:
    using Handler = std::function<void(const InteractionCallback&)>;

    // A null option matches every body.
    static std::shared_ptr<InteractionListener> create(CbEvent event, InteractionType type,
                                                       std::shared_ptr<CbType> options1,
                                                       std::shared_ptr<CbType> options2, Handler handler,
                                                       int precedence = 0);

    std::uint64_t id() const { return _id; }
    CbEvent event() const { return _event; }
    InteractionType interactionType() const { return _type; }
    const std::shared_ptr<CbType>& options1() const { return _options1; }
    const std::shared_ptr<CbType>& options2() const { return _options2; }
    // Higher precedence is told first; equal precedence keeps the order of adding.
    int precedence() const { return _precedence; }
    const Handler& handler() const { return _handler; }
    Space* space() const { return _space; }
    std::string toString() const;

private:
    friend class Space;
    InteractionListener() = default;
    std::uint64_t _id = 0;
    CbEvent _event = CbEvent::BEGIN;
    InteractionType _type = InteractionType::ANY;
    std::shared_ptr<CbType> _options1;
    std::shared_ptr<CbType> _options2;
    Handler _handler;
    int _precedence = 0;
    Space* _space = nullptr;
};

} // namespace platform::physics
