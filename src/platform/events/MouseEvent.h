#pragma once
// A pointer event on the display list. stageX/stageY are stage pixels; localX/localY are in the coordinates of
// the target (not of the current target). "rollOver" and "rollOut" do not bubble; the others do.

#include "platform/events/Event.h"

#include <memory>

namespace platform::events {

class MouseEvent : public Event {
public:
    inline static const std::string CLICK = "click";
    inline static const std::string DOUBLE_CLICK = "doubleClick";
    inline static const std::string MOUSE_DOWN = "mouseDown";
    inline static const std::string MOUSE_UP = "mouseUp";
    inline static const std::string MOUSE_MOVE = "mouseMove";
    inline static const std::string MOUSE_OVER = "mouseOver";
    inline static const std::string MOUSE_OUT = "mouseOut";
    inline static const std::string ROLL_OVER = "rollOver";
    inline static const std::string ROLL_OUT = "rollOut";
    inline static const std::string MOUSE_WHEEL = "mouseWheel";
    inline static const std::string RIGHT_CLICK = "rightClick";
    inline static const std::string RIGHT_MOUSE_DOWN = "rightMouseDown";
    inline static const std::string RIGHT_MOUSE_UP = "rightMouseUp";

    explicit MouseEvent(std::string type, bool bubbles = true, bool cancelable = false, double localX = 0,
                        double localY = 0);

    double localX() const { return _localX; }
    double localY() const { return _localY; }
    void setLocal(double x, double y)
    {
        _localX = x;
        _localY = y;
    }
    double stageX() const { return _stageX; }
    double stageY() const { return _stageY; }
    void setStagePosition(double x, double y)
    {
        _stageX = x;
        _stageY = y;
    }
    // Wheel notches times 3; positive when the wheel turned away from the user.
    int delta() const { return _delta; }
    void setDelta(int delta) { _delta = delta; }
    // Whether the primary button is held.
    bool buttonDown() const { return _buttonDown; }
    void setButtonDown(bool down) { _buttonDown = down; }
    bool ctrlKey() const { return _ctrlKey; }
    bool altKey() const { return _altKey; }
    bool shiftKey() const { return _shiftKey; }
    void setModifiers(bool ctrl, bool alt, bool shift)
    {
        _ctrlKey = ctrl;
        _altKey = alt;
        _shiftKey = shift;
    }
    // The object the pointer came from (over) or went to (out), when known; null once it is gone.
    EventDispatcher* relatedObject() const { return _relatedLife.expired() ? nullptr : _related; }
    void setRelatedObject(EventDispatcher* object);

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    double _localX;
    double _localY;
    double _stageX = 0;
    double _stageY = 0;
    int _delta = 0;
    bool _buttonDown = false;
    bool _ctrlKey = false;
    bool _altKey = false;
    bool _shiftKey = false;
    EventDispatcher* _related = nullptr;
    std::weak_ptr<EventDispatcher> _relatedLife;
};

} // namespace platform::events
