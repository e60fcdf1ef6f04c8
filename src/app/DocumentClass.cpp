/*
 * Attaches a new document root to the given container, runs its init, then dispatches
 * ADDED_TO_STAGE, which therefore reaches listeners that init registers.
 */
#include "app/DocumentClass.h"

#include "platform/display/DisplayObjectContainer.h"

namespace app {

std::shared_ptr<DocumentClass> DocumentClass::create(const platform::display::DisplayObjectContainerPtr& current)
{
    auto document = std::make_shared<DocumentClass>();
    if (current) current->addChild(document);
    document->init();
    // Dispatched even when `current` is null.
    platform::events::Event addedToStage(platform::events::Event::ADDED_TO_STAGE);
    document->dispatchEvent(addedToStage);
    return document;
}

} // namespace app
