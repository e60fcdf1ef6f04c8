#pragma once
// One named animation of an entity class's sprite: the shared frame list (AnimationData) and the playback state
// of one copy. The class's image keeps the source animations; each entity's image keeps clones that share the
// frames but play on their own. The animation only counts frames: the image counts ticks and calls step.

#include "assets/AnimationData.h"
#include "assets/AnimationState.h"
#include "platform/geom/Point.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::display {
class Tileset;
}

namespace assets {

class Image;

class Animation {
public:
    static constexpr int STATE_NONE = 0;
    static constexpr int STATE_PENDING = AnimationState::HELD;
    static constexpr int STATE_IDLE = 2;
    static constexpr int STATE_REVERT = 3;
    static constexpr int DEFAULT_DELAY = 5;

    // Each new animation takes the next number (the first of a run gets 1).
    static inline int ids = 0;

    // Builds the animation with an empty frame list and steps once (so it starts at frame 0 with one loop
    // counted; a selection or reset clears both before play).
    explicit Animation(std::string name, int delay = DEFAULT_DELAY);
    // Not copied: its state may live in an image, which points back at it. An image holds the animation it plays,
    // so an animation is never destroyed while its state is away.
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;
    ~Animation();
    static std::shared_ptr<Animation> create(std::string name, int delay = DEFAULT_DELAY)
    {
        return std::make_shared<Animation>(std::move(name), delay);
    }

    const std::string& get_name() const { return _name; }
    int get_currentFrame() const { return _state->currentFrame; }
    // The tile-set rectangle id of the current frame (of frame 0 before the first step); 0 when there is none.
    int get_currentRectIndex() const;

    // Appends the cell (0, 0); nothing else changes.
    void addFrame();
    // Removes the frame at the current index by list-splice rules (-1 removes the last; past the end nothing).
    void deleteFrame();
    // Moves by `frames` and returns the new current frame (see the step rule in the .cpp).
    int step(int frames = 1);
    // Shows frame `frame` (1-based, clamped into the list) and holds it.
    void goTo(int frame);
    // Back to the state before play; loop, priority, revert, the callbacks and the frames stay.
    void reset();
    // A second player of the same frames (the data record is shared), with the same loop flag.
    std::shared_ptr<Animation> clone() const;
    // The cell of the current frame; none before the first step or past the end.
    std::optional<platform::geom::Point> currentFrameOffset() const;
    // Fills the frames' tile-set rectangle ids: frame cell times the frame size; equal rectangles share an id.
    void updateGeometry(platform::display::Tileset& tileset, int frameWidth, int frameHeight);

    // The playback fields live in one AnimationState: the animation's own, or, while an image plays it, the one
    // that image keeps beside its tick counter (see Image). Every read and write goes through _state.
    bool get_running() const { return _state->running; }
    void set_running(bool value)
    {
        _state->running = value;
        _state->refresh();
    }
    bool get_done() const { return _state->done; }
    bool get_loop() const { return _state->loop; }
    void set_loop(bool value)
    {
        _state->loop = value;
        _state->refresh();
    }
    bool get_revert() const { return _state->revert; }
    void set_revert(bool value) { _state->revert = value; }
    int get_goToState() const { return _state->goToState; }
    void set_goToState(int value)
    {
        _state->goToState = value;
        _state->refresh();
    }
    int get_loops() const { return _state->loops; }
    void set_loops(int value) { _state->loops = value; }
    // The frame record, shared with the clones.
    const AnimationDataPtr& get_data() const { return _data; }
    void set_data(AnimationDataPtr value);
    // Called by step with the new current frame.
    const std::function<void(int)>& get_stepCallBack() const { return _stepCallBack; }
    void set_stepCallBack(std::function<void(int)> callback);

    // While running in play mode a request for an animation of lower priority is refused.
    int priority = 0;
    int id = 0;
    // Run once by the image when it sees done.
    std::function<void()> completeCallback;

private:
    friend class Image;
    friend class AnimationData;

    // Leaves the list of the animations sharing _data.
    void unlinkData();

    AnimationState _own;
    AnimationState* _state = &_own;
    // The image whose state block holds this animation's state now, or none.
    Image* _host = nullptr;
    AnimationDataPtr _data;
    // The neighbours among the animations sharing _data (its list of them).
    Animation* _previousSharing = nullptr;
    Animation* _nextSharing = nullptr;
    std::function<void(int)> _stepCallBack;
    std::string _name;
};

using AnimationPtr = std::shared_ptr<Animation>;

} // namespace assets
