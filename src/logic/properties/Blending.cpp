/*
 * Sets a tile's blend mode from a number. Construction fills the list of modes, and evaluate
 * clamps the signal into that list, applies the entry when the entity has a tile and sends the
 * clamped number on either way.
 */
#include "logic/properties/Blending.h"

#include "core/IEntity.h"
#include "platform/display/Tile.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <algorithm>

namespace logic::properties {

void Blending::construct(IBehaviorHost& host, const Value* data)
{
    using platform::display::BlendMode;
    // The order must match modeNames, since one number indexes both.
    modeList = {BlendMode::NORMAL, BlendMode::ADD, BlendMode::SUBTRACT, BlendMode::MULTIPLY, BlendMode::SCREEN};
    mode = modeNames[0];
    declare("Blending", {"mode"}, {"out"}, {true}, "spectrum_absorption.png");
    set_active(true);
    initDeclared(host, data);
    serializable(data, {});
}

void Blending::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // The log looks up the unclamped value: 7 is logged as "null" but applies index 4, and -1
    // applies index 0.
    const bool named = value >= 0 && value < static_cast<int>(modeNames.size());
    QLOG("Blendmode:", value, "/", named ? modeNames[static_cast<size_t>(value)] : std::string("null"));
    const int index = std::clamp(value, 0, static_cast<int>(modeList.size()) - 1);
    if (entity && entity->tile) entity->tile->setBlendMode(modeList[static_cast<size_t>(index)]);
    evaluateOutputs(entity, index, inputIndex);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Blending::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Blending>::create(*this, "properties-blending");
}

} // namespace logic::properties
