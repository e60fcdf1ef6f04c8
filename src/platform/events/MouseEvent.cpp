/*
 * Pointer event whose constructor takes only the local position; the sender fills in the rest
 * through setters before dispatch, and clone() must carry all of it over.
 */
#include "platform/events/MouseEvent.h"

#include "platform/events/EventDispatcher.h"

#include <sstream>

namespace platform::events {

MouseEvent::MouseEvent(std::string type, bool bubbles, bool cancelable, double localX, double localY)
    : Event(std::move(type), bubbles, cancelable), _localX(localX), _localY(localY)
{
}

void MouseEvent::setRelatedObject(EventDispatcher* object)
{
    _related = object;
    // Pointer and weak reference change together, since relatedObject() trusts the pointer only
    // while the reference is live.
    _relatedLife = object ? object->weak_from_this() : std::weak_ptr<EventDispatcher>();
}

std::shared_ptr<Event> MouseEvent::clone() const
{
    auto copy = std::make_shared<MouseEvent>(type(), bubbles(), cancelable(), _localX, _localY);
    copy->_stageX = _stageX;
    copy->_stageY = _stageY;
    copy->_delta = _delta;
    copy->_buttonDown = _buttonDown;
    copy->_ctrlKey = _ctrlKey;
    copy->_altKey = _altKey;
    copy->_shiftKey = _shiftKey;
    // Both members are copied directly: going through setRelatedObject() would call into the
    // object, which may already be destroyed.
    copy->_related = _related;
    copy->_relatedLife = _relatedLife;
    return copy;
}

std::string MouseEvent::toString() const
{
    std::ostringstream fields;
    // Streams print doubles with six significant digits by default, so 1234.567 appears as
    // 1234.57.
    fields << "localX=" << _localX << " localY=" << _localY << " stageX=" << _stageX << " stageY=" << _stageY
           << " delta=" << _delta << " buttonDown=" << (_buttonDown ? "true" : "false")
           << " ctrlKey=" << (_ctrlKey ? "true" : "false") << " altKey=" << (_altKey ? "true" : "false")
           << " shiftKey=" << (_shiftKey ? "true" : "false");
    return formatToString("MouseEvent", fields.str());
}

} // namespace platform::events
