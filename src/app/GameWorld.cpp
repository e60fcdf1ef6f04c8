#include "app/GameWorld.h"

#include "game/Level.h"
#include "game/World.h"
#include "platform/display/Stage.h"
#include "platform/runtime/RuntimeContext.h"
#include "server/IMultiplayerController.h"
#include "ui/Growl.h"
#include "ui/hud/HUDWindow.h"

namespace app {

void GameLevel::reset(bool restart)
{
    if (_level) _level->reset(restart);
}

bool GameLevel::get_debug() const
{
    return _level && _level->get_debug();
}

void GameLevel::set_debug(bool value)
{
    if (_level) _level->set_debug(value);
}

platform::display::SpritePtr GameLevel::get_uiLayer() const
{
    return _level ? _level->uiLayer : nullptr;
}

platform::display::DisplayObjectPtr GameLevel::get_surfaceDisplay() const
{
    return _level ? _level->surfaceDisplay() : nullptr;
}

std::shared_ptr<GameWorld> GameWorld::create()
{
    // The world is made for the run that starts the controller; its sounds, textures and requests go with
    // that run, so it must not wait for the statics at exit.
    static const bool hooked = [] {
        platform::runtime::RuntimeContext::addResetHook([] { game::World::releaseInstance(); });
        return true;
    }();
    (void)hooked;
    return std::make_shared<GameWorld>(game::World::get_instance());
}

platform::display::SpritePtr GameWorld::get_sprite()
{
    return _world;
}

void GameWorld::loadById(int id)
{
    // The world's own load works on the one world, which is the one held here.
    game::World::loadById(id);
}

void GameWorld::unload()
{
    _world->unload();
}

void GameWorld::play()
{
    _world->play();
}

void GameWorld::pause()
{
    _world->pause();
}

void GameWorld::align()
{
    _world->align();
}

void GameWorld::screenShot(platform::display::Stage& /*stage*/)
{
    // The world grabs the stage it is on, which is the controller's.
    _world->screenShot();
}

void GameWorld::showReturnWindow()
{
    _world->showReturnWindow();
}

std::string GameWorld::toJSON() const
{
    return _world->toJSON();
}

IBuilderLevel* GameWorld::get_builderLevel() const
{
    const auto& current = _world->get_currentLevel();
    if (!current) {
        _level.reset();
        return nullptr;
    }
    if (!_level || _level->level() != current) _level = std::make_unique<GameLevel>(current);
    return _level.get();
}

int GameWorld::get_viewWidth() const
{
    return _world->get_viewWidth();
}

int GameWorld::get_viewHeight() const
{
    return _world->get_viewHeight();
}

void GameWorld::set_viewWidth(int value)
{
    _world->set_viewWidth(value);
}

void GameWorld::set_viewHeight(int value)
{
    _world->set_viewHeight(value);
}

bool GameWorld::get_empty() const
{
    return _world->empty;
}

int GameWorld::get_authorId() const
{
    return _world->authorId;
}

void GameWorld::set_user(std::shared_ptr<model::User> user)
{
    _world->user = std::move(user);
}

server::IMultiplayerController* GameWorld::get_multiplayer() const
{
    return _world->multiplayer.get();
}

platform::display::DisplayObjectPtr GameWorld::get_loadingWindow() const
{
    return _world->loadingWindow;
}

platform::display::DisplayObjectPtr GameWorld::get_returnWindow() const
{
    return _world->returnWindow;
}

platform::display::DisplayObjectPtr GameWorld::get_growl() const
{
    return _world->growl;
}

void GameWorld::set_growlMsg(const std::string& text)
{
    if (_world->growl) _world->growl->set_msg(text);
}

} // namespace app
