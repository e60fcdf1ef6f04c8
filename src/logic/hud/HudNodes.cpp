/*
 * Enters the HUD node classes in the shared registry under their type names.
 */
#include "logic/hud/HudNodes.h"

#include "logic/NodeRegistry.h"
#include "logic/hud/Alert.h"
#include "logic/hud/Bar.h"
#include "logic/hud/Cursor.h"
#include "logic/hud/Label.h"

namespace logic::hud {

void registerHudNodes()
{
    auto& r = NodeRegistry::instance();
    // Label is registered first, so finding it means an earlier call has already been here.
    if (r.has(Label::TYPE)) return;
    r.registerType<Label>(Label::TYPE, "Label", "HUD");
    r.registerType<Bar>(Bar::TYPE, "Bar", "HUD");
    r.registerType<Alert>(Alert::TYPE, "Alert", "HUD");
    r.registerType<Cursor>(Cursor::TYPE, "Cursor", "HUD");
}

} // namespace logic::hud
