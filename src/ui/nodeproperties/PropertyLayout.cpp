#include "ui/nodeproperties/PropertyLayout.h"

#include "assets/AssetLoader.h"
#include "components/Style.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "platform/net/URLNavigator.h"
#include "platform/net/URLRequest.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Refusal.h"

namespace ui::nodeproperties {

std::shared_ptr<PropertyLayout> PropertyLayout::create(platform::display::DisplayObjectContainer* parent)
{
    return components::Component::make<PropertyLayout>(parent, 0, 0);
}

// 100 x 200, no background: the pop-up behind the panel is its surface.
PropertyLayout::PropertyLayout() : components::Panel(100, 200, nullptr, false)
{
    vBox = components::VBox::create(nullptr, 0, 0);
    vBox->set_spacing(SPACING);
}

PropertyLayout::~PropertyLayout()
{
    // The icon may still be loading when the panel is dropped: nothing of it arrives afterwards.
    if (loader) {
        loader->removeEventListener(assets::AssetLoader::LOAD_COMPLETE, this, &PropertyLayout::writeHelpBitmap);
        loader->cleanup();
    }
}

void PropertyLayout::init()
{
    components::Panel::init();
    addChild(vBox);
    populate();
    helpIcon = platform::display::BitmapData::create(HELP_ICON_SIZE, HELP_ICON_SIZE, true, 0x00FFFFFF);
    loader = assets::AssetLoader::create();
    loader->enqueue(HELP_ICON, std::string("help"), true);
    loader->addEventListener(assets::AssetLoader::LOAD_COMPLETE, this, &PropertyLayout::writeHelpBitmap);
    // A cached icon completes inside load, before the button exists: the button shows helpIcon itself.
    loader->load();
    helpButton = IconButton::create(vBox.get(), helpIcon, 0, 0, "What's this?",
                                    platform::events::Listener::method(this, &PropertyLayout::help), true, HELP_ICON_X,
                                    HELP_ICON_SIZE, HELP_WIDTH, HELP_HEIGHT, components::Style::darkSlices);
}

void PropertyLayout::help(platform::events::Event&)
{
    QLOG("Open help link for:" + helpLink);
    try {
        // Refusals come back here as errors instead of ending in the navigator's own log line.
        platform::runtime::Refusal::Throwing refusalsThrow;
        platform::net::URLNavigator::navigateToURL(platform::net::URLRequest(HELP_PATH + helpLink), HELP_WINDOW);
    } catch (const platform::runtime::Error& error) {
        QLOG("Unknown exception : ", error.what());
    }
}

void PropertyLayout::writeHelpBitmap(platform::events::Event&)
{
    if (!loader || !helpIcon || !loader->hasBitmapData("help")) return;
    auto picture = loader->getBitmapData("help");
    helpIcon->copyPixels(*picture, platform::geom::Rectangle(0, 0, HELP_ICON_SIZE, HELP_ICON_SIZE),
                         platform::geom::Point(0, 0));
    if (helpButton && helpButton->icon) helpButton->icon->invalidate();
}

} // namespace ui::nodeproperties
