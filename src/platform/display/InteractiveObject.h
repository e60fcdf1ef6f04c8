#pragma once
// A display object that can be the target of pointer events and hold the keyboard focus (sprites, the stage,
// text fields). Non-interactive objects (shapes, bitmaps, tile maps) are never targets and never block the
// pointer from reaching what lies beneath them.

#include "platform/display/DisplayObject.h"

namespace platform::display {

class InteractiveObject : public DisplayObject {
public:
    // False: the object is never the target of a pointer event (its children still may be).
    bool mouseEnabled() const { return _mouseEnabled; }
    void setMouseEnabled(bool value)
    {
        if (value != _mouseEnabled) noteTreeChange();
        _mouseEnabled = value;
    }
    bool doubleClickEnabled() const { return _doubleClickEnabled; }
    void setDoubleClickEnabled(bool value) { _doubleClickEnabled = value; }
    bool tabEnabled() const { return _tabEnabled; }
    void setTabEnabled(bool value) { _tabEnabled = value; }

    // True for an editable text field: a press gives it the focus, SDL text input runs while it has the focus
    // and the pointer shows the I-beam over it.
    virtual bool isTextInput() const { return false; }

    InteractiveObject* asInteractive() override { return this; }

protected:
    InteractiveObject() = default;

private:
    bool _mouseEnabled = true;
    bool _doubleClickEnabled = false;
    bool _tabEnabled = false;
};

} // namespace platform::display
