#include "assets/Animation.h"

#include "assets/SlotAllocator.h"
#include "assets/SpliceIndex.h"
#include "platform/display/Tileset.h"
#include "platform/geom/Rectangle.h"

namespace assets {

Animation::Animation(std::string name, int delay)
{
    done = false;
    goToState = STATE_NONE;
    _currentFrame = -1;
    data = std::make_shared<AnimationData>();
    data->delay = delay;
    _name = std::move(name);
    id = ++ids;
    step();
}

int Animation::get_currentRectIndex() const
{
    int index = _currentFrame < 0 ? 0 : _currentFrame;
    const auto& buffer = data->geometryBuffer;
    return size_t(index) < buffer.size() ? buffer[size_t(index)] : 0;
}

void Animation::addFrame()
{
    data->frameOffsets.emplace_back(0, 0);
}

void Animation::deleteFrame()
{
    auto& frames = data->frameOffsets;
    if (auto index = spliceIndex(_currentFrame, frames.size())) frames.erase(frames.begin() + long(*index));
}

int Animation::step(int frames)
{
    // `last` is read afresh at each test: the frame list may be empty (last = -1).
    auto last = [this] { return int(data->frameOffsets.size()) - 1; };
    _currentFrame += frames;
    if (_currentFrame == last() && !loop) {
        done = true;
    } else if (_currentFrame > last()) {
        // Also without loop: then only when stepped again after done.
        _currentFrame = 0;
        loops += 1;
    } else if (_currentFrame < 0) {
        _currentFrame = last();
    }
    if (stepCallBack) stepCallBack(_currentFrame);
    return _currentFrame;
}

void Animation::goTo(int frame)
{
    int last = int(data->frameOffsets.size()) - 1;
    int index = frame - 1;
    if (index > last)
        index = last;
    else if (index < 0)
        index = 0;
    goToState = STATE_PENDING;
    _currentFrame = index;
}

void Animation::reset()
{
    running = false;
    loops = 0;
    _currentFrame = -1;
    goToState = STATE_NONE;
    done = false;
}

std::shared_ptr<Animation> Animation::clone() const
{
    // The clones that entities play come from the slot store, so that consecutive entities' animations lie
    // together for the frame tick.
    auto copy = std::allocate_shared<Animation>(SlotAllocator<Animation>(), _name, data->delay);
    copy->loop = loop;
    copy->data = data;
    return copy;
}

std::optional<platform::geom::Point> Animation::currentFrameOffset() const
{
    const auto& frames = data->frameOffsets;
    if (_currentFrame < 0 || size_t(_currentFrame) >= frames.size()) return std::nullopt;
    return frames[size_t(_currentFrame)];
}

void Animation::updateGeometry(platform::display::Tileset& tileset, int frameWidth, int frameHeight)
{
    const size_t count = data->frameOffsets.size();
    auto& buffer = data->geometryBuffer;
    for (size_t i = 0; i < count; ++i) {
        const auto& cell = data->frameOffsets[i];
        platform::geom::Rectangle rect(frameWidth * cell.x, frameHeight * cell.y, frameWidth, frameHeight);
        auto existing = tileset.getRectID(rect);
        int rectId = existing ? *existing : tileset.addRect(rect);
        if (buffer.size() <= i) buffer.resize(i + 1, 0);
        buffer[i] = rectId;
    }
}

} // namespace assets
