#pragma once
// The controller's view of the game's one World: puts app::IBuilderWorld over game::World::get_instance(), and
// app::IBuilderLevel over the world's current Level. The world and its levels stay the game package's own; the
// adapter holds the world for the run and forwards each call.

#include "app/IBuilderWorld.h"

#include <memory>
#include <string>

namespace game {
class Level;
class World;
} // namespace game

namespace app {

// The controller's view of one game::Level.
class GameLevel : public IBuilderLevel {
public:
    explicit GameLevel(std::shared_ptr<game::Level> level) : _level(std::move(level)) { }

    void reset(bool restart) override;
    bool get_debug() const override;
    void set_debug(bool value) override;
    platform::display::SpritePtr get_uiLayer() const override;
    platform::display::DisplayObjectPtr get_surfaceDisplay() const override;

    const std::shared_ptr<game::Level>& level() const { return _level; }

private:
    std::shared_ptr<game::Level> _level;
};

class GameWorld : public IBuilderWorld {
public:
    // The adapter over the one world, which this makes on first use. The world belongs to the run: when the
    // run's context ends it is released (unloaded and taken off the display list).
    static std::shared_ptr<GameWorld> create();

    explicit GameWorld(std::shared_ptr<game::World> world) : _world(std::move(world)) { }

    const std::shared_ptr<game::World>& gameWorld() const { return _world; }

    platform::display::SpritePtr get_sprite() override;
    void loadById(int id) override;
    void unload() override;
    void play() override;
    void pause() override;
    void align() override;
    void screenShot(platform::display::Stage& stage) override;
    void showReturnWindow() override;
    std::string toJSON() const override;

    IBuilderLevel* get_builderLevel() const override;
    int get_viewWidth() const override;
    int get_viewHeight() const override;
    void set_viewWidth(int value) override;
    void set_viewHeight(int value) override;
    bool get_empty() const override;
    int get_authorId() const override;
    void set_user(std::shared_ptr<model::User> user) override;
    server::IMultiplayerController* get_multiplayer() const override;

    platform::display::DisplayObjectPtr get_loadingWindow() const override;
    platform::display::DisplayObjectPtr get_returnWindow() const override;
    platform::display::DisplayObjectPtr get_growl() const override;
    void set_growlMsg(const std::string& text) override;

private:
    std::shared_ptr<game::World> _world;
    // The view of the level the world had at the last get_builderLevel; remade when the world switched levels.
    mutable std::unique_ptr<GameLevel> _level;
};

} // namespace app
