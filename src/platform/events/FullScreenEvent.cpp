/*
 * Holds two full-screen flags fixed at construction, which clone() copies and toString() prints.
 */
#include "platform/events/FullScreenEvent.h"

namespace platform::events {

FullScreenEvent::FullScreenEvent(std::string type, bool bubbles, bool cancelable, bool fullScreen, bool interactive)
    : Event(std::move(type), bubbles, cancelable), _fullScreen(fullScreen), _interactive(interactive)
{
}

std::shared_ptr<Event> FullScreenEvent::clone() const
{
    return std::make_shared<FullScreenEvent>(type(), bubbles(), cancelable(), _fullScreen, _interactive);
}

std::string FullScreenEvent::toString() const
{
    // The std::string wrapper is needed because two character pointers cannot be joined with +;
    // entering without keyboard input gives "fullScreen=true interactive=false".
    return formatToString("FullScreenEvent", std::string("fullScreen=") + (_fullScreen ? "true" : "false") +
                                                 " interactive=" + (_interactive ? "true" : "false"));
}

} // namespace platform::events
