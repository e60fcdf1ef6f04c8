#pragma once
// The general container with vector graphics of its own: every screen, button, layer and widget. A sprite can
// show the hand pointer (buttonMode) and be dragged; there is one drag at a time program-wide.

#include "platform/display/DisplayObjectContainer.h"

#include <memory>
#include <optional>

namespace platform::display {

class Graphics;

class Sprite : public DisplayObjectContainer {
public:
    Sprite();
    ~Sprite() override;
    static std::shared_ptr<Sprite> create() { return std::make_shared<Sprite>(); }

    // Drawn under the children.
    Graphics* graphics() const { return _graphics.get(); }

    // With buttonMode and useHandCursor the pointer shows a hand while it is over this sprite's subtree.
    bool buttonMode() const { return _buttonMode; }
    void setButtonMode(bool value)
    {
        if (value != _buttonMode) noteTreeChange();
        _buttonMode = value;
    }
    bool useHandCursor() const { return _useHandCursor; }
    void setUseHandCursor(bool value)
    {
        if (value != _useHandCursor) noteTreeChange();
        _useHandCursor = value;
    }

    // Follows the pointer from now on (any pointer move, inside the sprite or not) keeping the grab offset in
    // the parent's coordinates, or with its origin on the pointer when lockCenter. With bounds (parent
    // coordinates; negative extents are normalised, zero width or height fixes that axis) the position is
    // clamped into them. Starting a drag ends any other.
    void startDrag(bool lockCenter = false, const std::optional<geom::Rectangle>& bounds = std::nullopt);
    // Ends the drag, whichever sprite it moves.
    void stopDrag();
    // The sprite being dragged, or null.
    static Sprite* draggedSprite();
    // Moves the dragged sprite for the pointer at stage point (x, y); the stage calls it on every pointer move.
    static void updateDrag(double stageX, double stageY);

    std::optional<geom::Rectangle> contentBounds() const override;
    bool hitTestContent(double localX, double localY) const override;
    void renderContent(Renderer& renderer, const RenderState& state) override;

private:
    std::shared_ptr<Graphics> _graphics;
    bool _buttonMode = false;
    bool _useHandCursor = true;
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace platform::display
