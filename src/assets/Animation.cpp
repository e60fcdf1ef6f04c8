/*
 * Plays a shared frame list with separate state for each copy. Position and flags are reached
 * through _state, which may point into an image, so methods here must not use _own once
 * construction is over. The frames belong to the AnimationData record: adding or deleting one
 * through any copy changes it for all that share the record. set_data and unlinkData keep the
 * record's linked list of its sharers correct.
 */
#include "assets/Animation.h"

#include "assets/SlotAllocator.h"
#include "assets/SpliceIndex.h"
#include "platform/display/Tileset.h"
#include "platform/geom/Rectangle.h"

namespace assets {

Animation::Animation(std::string name, int delay)
{
    _own.done = false;
    _own.goToState = STATE_NONE;
    _own.currentFrame = -1;
    // The record has to exist before the delay can be stored in it.
    set_data(std::make_shared<AnimationData>());
    _data->set_delay(delay);
    _name = std::move(name);
    id = ++ids;
    step();
}

Animation::~Animation()
{
    unlinkData();
}

// Leaves the old record's list while _data still points to it, then joins the new one at the head:
// if A and then B share a record, its head is B and B's next is A.
void Animation::set_data(AnimationDataPtr value)
{
    unlinkData();
    _data = std::move(value);
    if (_data) {
        _nextSharing = _data->_sharing;
        if (_nextSharing) _nextSharing->_previousSharing = this;
        _data->_sharing = this;
    }
    _state->data = _data.get();
    _state->refresh();
}

void Animation::unlinkData()
{
    if (!_data) return;
    // Without a previous neighbour this animation is the head, so the record itself must point to
    // the next one.
    if (_previousSharing)
        _previousSharing->_nextSharing = _nextSharing;
    else
        _data->_sharing = _nextSharing;
    if (_nextSharing) _nextSharing->_previousSharing = _previousSharing;
    _previousSharing = nullptr;
    _nextSharing = nullptr;
}

void Animation::set_stepCallBack(std::function<void(int)> callback)
{
    _stepCallBack = std::move(callback);
    _state->stepping = bool(_stepCallBack);
    _state->refresh();
}

// Before the first step, -1 is read as frame 0. The result is also 0 while updateGeometry has not
// filled that entry.
int Animation::get_currentRectIndex() const
{
    const int current = _state->currentFrame;
    int index = current < 0 ? 0 : current;
    const auto& buffer = _data->geometryBuffer;
    return size_t(index) < buffer.size() ? buffer[size_t(index)] : 0;
}

void Animation::addFrame()
{
    _data->frameOffsets.emplace_back(0, 0);
}

void Animation::deleteFrame()
{
    auto& frames = _data->frameOffsets;
    if (auto index = spliceIndex(_state->currentFrame, frames.size())) frames.erase(frames.begin() + long(*index));
}

int Animation::step(int frames)
{
    int frame = _state->step(frames);
    if (_stepCallBack) _stepCallBack(frame);
    // Read again, because the callback may have moved the animation, for example with goTo.
    return _state->currentFrame;
}

void Animation::goTo(int frame)
{
    int last = int(_data->frameOffsets.size()) - 1;
    // With 4 frames, goTo(9) ends at index 3 and goTo(0) at index 0. With no frames, goTo(1) ends
    // at -1.
    int index = frame - 1;
    if (index > last)
        index = last;
    else if (index < 0)
        index = 0;
    _state->goToState = STATE_PENDING;
    _state->currentFrame = index;
    _state->refresh();
}

void Animation::reset()
{
    AnimationState& state = *_state;
    state.running = false;
    state.loops = 0;
    state.currentFrame = -1;
    state.goToState = STATE_NONE;
    state.done = false;
    state.refresh();
}

std::shared_ptr<Animation> Animation::clone() const
{
    // The clones that entities play come from the slot store, so that consecutive entities' animations lie
    // together for the frame tick.
    auto copy = std::allocate_shared<Animation>(SlotAllocator<Animation>(), _name, _data->get_delay());
    copy->set_loop(get_loop());
    // Replaces the empty record that the constructor made with the shared one.
    copy->set_data(_data);
    return copy;
}

std::optional<platform::geom::Point> Animation::currentFrameOffset() const
{
    const auto& frames = _data->frameOffsets;
    const int current = _state->currentFrame;
    if (current < 0 || size_t(current) >= frames.size()) return std::nullopt;
    return frames[size_t(current)];
}

void Animation::updateGeometry(platform::display::Tileset& tileset, int frameWidth, int frameHeight)
{
    const size_t count = _data->frameOffsets.size();
    auto& buffer = _data->geometryBuffer;
    for (size_t i = 0; i < count; ++i) {
        const auto& cell = _data->frameOffsets[i];
        // A cell counts in frames, not pixels: cell (2, 1) with 64 by 32 frames starts at (128,
        // 32).
        platform::geom::Rectangle rect(frameWidth * cell.x, frameHeight * cell.y, frameWidth, frameHeight);
        auto existing = tileset.getRectID(rect);
        int rectId = existing ? *existing : tileset.addRect(rect);
        if (buffer.size() <= i) buffer.resize(i + 1, 0);
        buffer[i] = rectId;
    }
}

} // namespace assets
