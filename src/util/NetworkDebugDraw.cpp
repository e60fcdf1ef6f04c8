#include "util/NetworkDebugDraw.h"

#include "app/Main.h"

namespace util {

const std::shared_ptr<NetworkDebugDraw>& NetworkDebugDraw::get_instance()
{
    static const auto instance = std::make_shared<NetworkDebugDraw>();
    return instance;
}

bool NetworkDebugDraw::set_enabled(bool value)
{
    auto self = std::static_pointer_cast<NetworkDebugDraw>(shared_from_this());
    auto& layer = app::Main::overlay;
    if (_enabled && layer && parent() == layer.get()) layer->removeChild(self);
    _enabled = value;
    if (_enabled && layer) layer->addChild(self);
    return _enabled;
}

} // namespace util
