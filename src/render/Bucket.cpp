/*
 * Files entities into layers by key, making slots and layers on demand; removal neither creates a
 * layer nor shrinks the list.
 */
#include "render/Bucket.h"

#include "platform/runtime/Log.h"

namespace render {

void Bucket::insert(core::IEntity& entity, int layerKey)
{
    if (layerKey < 0) {
        QLOG("Error: unable to file entity under negative layer:", layerKey);
        return;
    }
    // Key 3 in an empty bucket makes four slots, but only slot 3 gets a Layer.
    if (size_t(layerKey) >= layers.size()) layers.resize(size_t(layerKey) + 1);
    auto& layer = layers[size_t(layerKey)];
    if (!layer) layer = std::make_unique<Layer>();
    layer->add(entity);
}

void Bucket::remove(core::IEntity& entity, int layerKey)
{
    Layer* layer = layerAt(layerKey);
    if (!layer) {
        QLOG("Error: unable to remove entity from missing layer:", layerKey);
        return;
    }
    layer->remove(entity);
}

} // namespace render
