#pragma once
// The level editing layer of build mode, laid over the world. This is the layer's shell: the shared cell size,
// the one instance, the edited layer, the toolbar, the start hint, the tutorial hooks, the enable switch that
// the application controller turns with the mode, and the level hooks with the hover selection of the object
// under the pointer, and the cell cursor's placement; dragging and the wheel menus come with the level editors.
// Header only, so that the widget kit, rendering and physics read the cell size without linking the
// application package.

#include "app/Builder.h"
#include "app/IBuilderWorld.h"
#include "assets/Image.h"
#include "components/Label.h"
#include "components/Style.h"
#include "platform/display/GlowFilter.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/events/MouseEvent.h"
#include "platform/runtime/Log.h"
#include "ui/Toolbar.h"
#include "ui/Tutorial.h"

#include <cmath>
#include <memory>

namespace app {

class Grid : public platform::display::Sprite {
public:
    // The editing layers.
    static constexpr int LAYER_BG = 0;
    static constexpr int LAYER_FG = 1;
    static constexpr int LAYER_UI = 2;

    // The first grid made; null before (and after it is gone).
    static inline Grid* instance = nullptr;
    // The builder's toolbar, made by the first grid and its child.
    static inline std::shared_ptr<ui::Toolbar> toolbar;
    static inline const std::string HINT_TEXT = "Click anywhere to create a new game object";
    // The start hint of the first grid, centred on the stage; null once removed (it never comes back).
    static inline std::shared_ptr<components::Label> hint;
    // Whole part of half the cell size; 0 until set_size first runs.
    static inline int halfSize = 0;
    // Pointer travel in design pixels after which a press becomes a drag; computed while statics are
    // initialised, when the screen density still reads 1.0, so it is 20.
    static inline const double DRAG_THRESHOLD = 20 * Builder::screenDensity;

    // The cell size in design pixels: 0 before the grid exists, its constructor's size (32 from the
    // controller), then the open game's grid size.
    static int get_size() { return _size; }
    // Stores the size and its half and redraws the background of the grid that exists.
    static int set_size(int value)
    {
        _size = value;
        if (instance) instance->buildGrid();
        halfSize = value / 2;
        return value;
    }

    // The ray of the selected object's RayCast node: a white line `length` pixels long, turned by `angle`
    // degrees. Remembered without a grid and drawn on the grid that exists; (0, 0) leaves a ray of length 0.
    static void rayCastIndicator(int length, int angle)
    {
        _rayLength = length;
        _rayAngle = angle;
        if (instance) instance->drawRayIndicator();
    }
    static int get_rayLength() { return _rayLength; }
    static int get_rayAngle() { return _rayAngle; }

    // The cell cursor under the pointer; hidden while a HUD node hides the pointer in play.
    static bool get_cursorVisible() { return _cursorVisible; }
    static bool set_cursorVisible(bool visible)
    {
        _cursorVisible = visible;
        if (instance && instance->cursor) instance->cursor->setVisible(visible);
        return visible;
    }

    // Asks for attention to the UI layer; the level editor has no flashing of its own.
    static void flashUILayer() { QLOG("flash UI layer"); }

    static int get_editingLayer() { return _editingLayer; }
    static int set_editingLayer(int layer) { return _editingLayer = layer; }

    static std::shared_ptr<Grid> create(std::shared_ptr<IBuilderWorld> world, int size)
    {
        auto grid = std::make_shared<Grid>(std::move(world), size);
        grid->buildGrid();
        if (instance == grid.get()) {
            grid->cursor = platform::display::Shape::create();
            grid->cursor->setVisible(_cursorVisible);
            grid->addChild(grid->cursor);
            grid->rayIndicator = platform::display::Shape::create();
            grid->addChild(grid->rayIndicator);
            grid->drawRayIndicator();
            toolbar = ui::Toolbar::create();
            grid->addChild(toolbar);
            hint = components::Label::create(grid.get(), 0, 0, HINT_TEXT, -1, true);
            hint->draw();
            hint->setX(int((Builder::WIDTH - hint->width()) / 2));
            hint->setY(int((Builder::HEIGHT - hint->height()) / 2));
        }
        return grid;
    }

    // The constructor takes the size as it is: halfSize stays 0 and nothing is redrawn until set_size.
    Grid(std::shared_ptr<IBuilderWorld> world, int size)
        : blueGlow(std::make_shared<platform::display::GlowFilter>(components::Style::HIGHLIGHT1, 1, 4, 5, 2, 1)),
          _world(std::move(world))
    {
        if (!instance) instance = this;
        _size = size;
    }
    ~Grid() override
    {
        if (_tutorial && _tutorial->grid == this) _tutorial->grid = nullptr;
        if (instance != this) return;
        instance = nullptr;
        toolbar.reset();
        hint.reset();
    }

    // Removes the start hint for good (the world does once a game with object types is read).
    static void hideHint()
    {
        if (!hint) return;
        if (instance && hint->parent() == instance) instance->removeChild(hint);
        hint.reset();
    }

    const std::shared_ptr<IBuilderWorld>& world() const { return _world; }

    // Whether the grid edits (listens to the pointer); off until build mode starts.
    bool get_enabled() const { return _enabled; }
    bool set_enabled(bool value) { return _enabled = value; }

    // The first grid's cell cursor and selected object's ray; the level editors place them on the cell and the
    // selection.
    platform::display::ShapePtr cursor;
    platform::display::ShapePtr rayIndicator;

    void drawRayIndicator()
    {
        if (!rayIndicator) return;
        auto* g = rayIndicator->graphics();
        g->clear();
        g->lineStyle(1, 0xFFFFFF);
        g->moveTo(0, 0);
        g->lineTo(_rayLength, 0);
        rayIndicator->setRotation(_rayAngle);
    }

    // Marks the selected object's sprite, in the theme's highlight colour when the grid was made.
    std::shared_ptr<platform::display::GlowFilter> blueGlow;

    // The editor window open over the grid, null when none.
    platform::display::DisplayObjectPtr currentWindow;

    // The cell under the pointer, in cell indices, as the cursor last found it.
    int cellX = 0;
    int cellY = 0;

    // A pointer move over the stage, or a refresh with no event once a window over the grid has closed: the
    // cursor goes to the cell under the pointer, unless a window is open or the world has no level. The drags,
    // the scale handle, the wheel menus, the empty-cell outline and the position label come with the level
    // editors.
    void onMouseMove(platform::events::Event* event)
    {
        (void)event;
        if (currentWindow || !_world || !_world->get_builderLevel()) return;
        updateCursorPos();
    }

    // Moves the cursor to the top-left corner of the cell under the pointer, on screen, and keeps the cell's
    // indices in the level.
    void updateCursorPos()
    {
        if (!cursor || _size <= 0) return;
        auto sprite = _world ? _world->get_sprite() : nullptr;
        const double worldX = sprite ? sprite->x() : 0;
        const double worldY = sprite ? sprite->y() : 0;
        const double pointerX = mouseX();
        const double pointerY = mouseY();
        // The world's offset within a cell on the screen, with the sign of the world's position.
        const int offX = int(std::fmod(worldX, _size));
        const int offY = int(std::fmod(worldY, _size));
        int selectX = int((pointerX - offX) / _size) * _size + offX;
        if (offX > pointerX) selectX -= _size;
        int selectY = int((pointerY - offY) / _size) * _size + offY;
        if (offY > pointerY) selectY -= _size;
        cursor->setX(selectX);
        cursor->setY(selectY);
        cellX = int(std::floor((selectX - worldX) / _size + 0.5));
        cellY = int(std::floor((selectY - worldY) / _size + 0.5));
    }

    // The keyboard's delete: only in build mode with no window open over the grid.
    void deleteSelected()
    {
        if (Builder::mode != Builder::BUILD_MODE || currentWindow) {
            QLOG("skip delete mode:", Builder::mode == Builder::BUILD_MODE,
                 " cw:", currentWindow ? currentWindow->name() : std::string("null"));
            return;
        }
        // The selection comes with the level editors; until then nothing is ever selected.
        QLOG("no entity is selected, nothing to delete...");
    }

    // Offers the guided tutorial's welcome, on top of the grid's children.
    void showTutorial()
    {
        _tutorial = ui::Tutorial::get_instance();
        _tutorial->grid = this;
        _tutorial->welcome();
        addChild(_tutorial);
    }
    void hideTutorial()
    {
        if (!_tutorial) return;
        if (_tutorial->parent() == this) removeChild(_tutorial);
        _tutorial->stopRunning();
    }

    // Redraws the builder's background, whose pattern draws the grid's cell lines, and puts the hint's bottom
    // edge on the stage's vertical middle.
    void buildGrid()
    {
        if (Builder::instance) Builder::instance->drawBg();
        if (hint && instance == this) {
            hint->setX(int(Builder::WIDTH / 2.0 - hint->width() / 2));
            hint->setY(int(Builder::HEIGHT / 2.0 - hint->height()));
        }
    }

    // Level hooks: the object listeners follow the current level. The world attaches them when a level has
    // loaded and detaches them before the level unloads; they sit on the level's object layer (its render
    // surface), where build mode shows each object as its own sprite.
    void onLevelLoad()
    {
        IBuilderLevel* level = _world ? _world->get_builderLevel() : nullptr;
        auto surface = level ? level->get_surfaceDisplay() : nullptr;
        if (!surface) {
            QLOG("grid: the current level has no object layer to listen on");
            return;
        }
        onLevelUnload();
        surface->addEventListener(platform::events::MouseEvent::MOUSE_OVER, this, &Grid::onEntityMouseOver);
        surface->addEventListener(platform::events::MouseEvent::MOUSE_OUT, this, &Grid::onEntityMouseOut);
        surface->addEventListener(platform::events::MouseEvent::MOUSE_DOWN, this, &Grid::onEntityMouseDown);
        _levelSurface = surface;
    }
    void onLevelUnload()
    {
        auto surface = _levelSurface.lock();
        _levelSurface.reset();
        if (!surface) return;
        surface->removeEventListener(platform::events::MouseEvent::MOUSE_OVER, this, &Grid::onEntityMouseOver);
        surface->removeEventListener(platform::events::MouseEvent::MOUSE_OUT, this, &Grid::onEntityMouseOut);
        surface->removeEventListener(platform::events::MouseEvent::MOUSE_DOWN, this, &Grid::onEntityMouseDown);
    }

    // Hover selection: the object under the pointer is selected (its sprite glows and is drawn above its
    // neighbours) while no other object is selected and no window is open; leaving it ends the selection.
    void onEntityMouseOver(platform::events::Event& event) { selectEntitySprite(event); }
    void onEntityMouseDown(platform::events::Event& event) { selectEntitySprite(event); }
    void onEntityMouseOut(platform::events::Event&)
    {
        if (!isEntityWindowOpen()) deselect();
    }
    // A window over the grid keeps the selection fixed (the wheel menus come with the level editors).
    bool isEntityWindowOpen() const { return currentWindow != nullptr; }
    void deselect()
    {
        if (auto sprite = _selectedSprite.lock()) sprite->setFilters({});
        _selectedSprite.reset();
        _selectedEntity = nullptr;
    }
    // The selected placed object, null when none; cleared with its sprite's selection.
    core::IEntity* get_selectedEntity() const { return _selectedSprite.expired() ? nullptr : _selectedEntity; }

private:
    static inline int _size = 0;
    static inline int _editingLayer = LAYER_FG;
    static inline int _rayLength = 0;
    static inline int _rayAngle = 0;
    static inline bool _cursorVisible = true;

    void selectEntitySprite(platform::events::Event& event)
    {
        bool open = isEntityWindowOpen();
        bool selected = get_selectedEntity() != nullptr;
        if (selected || open) {
            QLOG("skip entity select - open:", open, " selected:", selected);
            return;
        }
        auto* sprite = dynamic_cast<platform::display::DisplayObjectContainer*>(event.target());
        if (!sprite || sprite->numChildren() == 0) return;
        auto* picture = dynamic_cast<assets::Image*>(sprite->getChildAt(0).get());
        if (!picture) return;
        _selectedEntity = picture->entity;
        _selectedSprite = std::static_pointer_cast<platform::display::DisplayObject>(sprite->shared_from_this());
        auto shared = _selectedSprite.lock();
        sprite->setFilters({blueGlow});
        if (auto* parent = sprite->parent()) parent->setChildIndex(shared, parent->numChildren() - 1);
    }

    std::shared_ptr<IBuilderWorld> _world;
    // The object layer the level hooks listen on and the sprite of the selected object; neither is owned.
    std::weak_ptr<platform::display::DisplayObject> _levelSurface;
    std::weak_ptr<platform::display::DisplayObject> _selectedSprite;
    core::IEntity* _selectedEntity = nullptr;
    bool _enabled = false;
    std::shared_ptr<ui::Tutorial> _tutorial;
};

} // namespace app
