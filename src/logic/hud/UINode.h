#pragma once
// Base of the behaviour nodes that show something on the game screen (Label, Bar, Alert): one on-screen widget,
// the node's component, shared by every entity of the class and shown in the level's UI layer above the game.
// The node owns its component; the entity class decides when it is on screen (IBehaviorHost::refreshUI and
// removeUI). The component's top-left corner is held and saved in stored coordinates ("comp_x", "comp_y"),
// which games made before service version 2 shift by the legacy offsets; in the editor the component is dragged
// into place and the graph saved.

#include "components/Component.h"
#include "logic/IUIElement.h"
#include "logic/Node.h"
#include "platform/geom/Point.h"

#include <memory>
#include <optional>

namespace platform::display {
class Stage;
}
namespace platform::events {
class Event;
class MouseEvent;
} // namespace platform::events

namespace logic::hud {

class UINode : public Node, public IUIElement {
public:
    ~UINode() override;

    // ---- component ----
    // Base part, run by every subclass once it has built `comp`: hand cursor, the editor drag, placement.
    void createComponent() override;
    void destroyComponent() override;
    std::shared_ptr<platform::display::DisplayObject> get_uiComponent() const override { return comp; }
    // Gives the keyboard back to the game after a HUD button was used.
    virtual void close(platform::events::Event& event);
    // Centres the component in the game view.
    void center();

    // ---- life ----
    // The component takes the mouse (and shows the hand) while editing, lets it through in play.
    void reset(bool editing) override;
    void cleanup() override;
    // Adds "comp_x"/"comp_y" (the component's place when it has one, else the held place), then the base keys.
    void writeData(SavedRecord& record) const override;

    // ---- editor drag ----
    void onMouseDownComp(platform::events::MouseEvent& event);
    void onMouseUpStage(platform::events::MouseEvent& event);

    // Stored coordinates to the UI layer's and back (the legacy shift below service version 2).
    static int storedToScreenX(int x);
    static int storedToScreenY(int y);
    static int screenToStoredX(double x);
    static int screenToStoredY(double y);

    // Places `comp` at (comp_x, comp_y) in screen coordinates; nothing without a component.
    void placeComponent();

    const ::components::ComponentPtr& get_comp() const { return comp; }
    int get_comp_x() const { return comp_x; }
    int get_comp_y() const { return comp_y; }

    // The text form in log lines: the node's label and id.
    std::string describe() const;

protected:
    // The HUD node's part of construction, after the type has set its names and defaults: reads the stored place,
    // runs the base construction and enters the node with its class (which may build the component at once).
    void initUINode(IBehaviorHost& host, const Value* data, int inputCount = 1, int outputCount = 1);
    // Ends a drag in progress without saving: the stage listener goes, the drag stops.
    void abandonDrag();

    ::components::ComponentPtr comp;
    // Stored coordinates of the component's top-left corner.
    int comp_x = 0;
    int comp_y = 0;
    // Where a drag began; none outside one.
    std::optional<platform::geom::Point> startPos;

private:
    std::weak_ptr<platform::display::Stage> _dragStage;
};

} // namespace logic::hud
