/*
 * Makes delete icons that share one picture and one loader, and turns a click into an event with
 * the game's id. create chooses its route by the shared state: with the picture at hand or the
 * load complete it shows the icon at once, otherwise the button waits for onIconLoaded.
 */
#include "ui/playgames/DeleteGameButton.h"

#include "assets/AssetLoader.h"
#include "platform/display/Bitmap.h"
#include "platform/runtime/Log.h"
#include "ui/playgames/DeleteGameEvent.h"

namespace ui::playgames {

std::shared_ptr<DeleteGameButton> DeleteGameButton::create(int gameId)
{
    auto button = std::make_shared<DeleteGameButton>(gameId);
    button->setButtonMode(true);
    button->addEventListener(platform::events::MouseEvent::CLICK, button.get(), &DeleteGameButton::deleteGame);
    if (iconData) {
        button->addIcon(nullptr);
    } else if (!assetLoader) {
        assetLoader = assets::AssetLoader::create();
        assetLoader->enqueue(ICON_PATH, ICON_TAG);
        // Attached before load is called, so that a load completing inside that call still reaches
        // this button.
        assetLoader->addEventListener(assets::AssetLoader::LOAD_COMPLETE, button.get(),
                                      &DeleteGameButton::onIconLoaded);
        assetLoader->load();
    } else if (assetLoader->complete) {
        // The load ended while no button was left to show it: the icon is taken now.
        button->addIcon(nullptr);
    } else {
        // A load is under way for an earlier button : wait on it.
        assetLoader->addEventListener(assets::AssetLoader::LOAD_COMPLETE, button.get(),
                                      &DeleteGameButton::onIconLoaded);
    }
    return button;
}

void DeleteGameButton::addIcon(platform::events::Event*)
{
    QLOG("delete icon loaded, display");
    // Once iconData is set, later buttons reuse it and the loader is not asked again.
    if (!iconData && assetLoader) iconData = assetLoader->getBitmapData(ICON_TAG);
    addChild(platform::display::Bitmap::create(iconData));
}

void DeleteGameButton::deleteGame(platform::events::MouseEvent&)
{
    QLOG("Delete game:", gameId);
    DeleteGameEvent event(gameId);
    dispatchEvent(event);
}

void DeleteGameButton::resetShared()
{
    // With both pointers null afterwards, the next create starts a new load.
    if (assetLoader) assetLoader->cleanup();
    assetLoader.reset();
    iconData.reset();
}

} // namespace ui::playgames
