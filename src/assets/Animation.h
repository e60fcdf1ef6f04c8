#pragma once
// One named animation of an entity class's sprite: the shared frame list (AnimationData) and the playback state
// of one copy. The class's image keeps the source animations; each entity's image keeps clones that share the
// frames but play on their own. The animation only counts frames: the image counts ticks and calls step.

#include "assets/AnimationData.h"
#include "platform/geom/Point.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::display {
class Tileset;
}

namespace assets {

class Animation {
public:
    static constexpr int STATE_NONE = 0;
    static constexpr int STATE_PENDING = 1;
    static constexpr int STATE_IDLE = 2;
    static constexpr int STATE_REVERT = 3;
    static constexpr int DEFAULT_DELAY = 5;

    // Each new animation takes the next number (the first of a run gets 1).
    static inline int ids = 0;

    // Builds the animation with an empty frame list and steps once (so it starts at frame 0 with one loop
    // counted; a selection or reset clears both before play).
    explicit Animation(std::string name, int delay = DEFAULT_DELAY);
    static std::shared_ptr<Animation> create(std::string name, int delay = DEFAULT_DELAY)
    {
        return std::make_shared<Animation>(std::move(name), delay);
    }

    const std::string& get_name() const { return _name; }
    int get_currentFrame() const { return _currentFrame; }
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

    // The fields the image's tick reads come first, so that a tick touches one cache line of the animation.
    bool running = false;
    // A non-looping animation reached its last frame.
    bool done = false;
    bool loop = false;
    // When the animation completes, the image drops it as its current animation.
    bool revert = false;
    int goToState = STATE_NONE;

private:
    int _currentFrame = -1;

public:
    // Wraps from the end back to frame 0 since the last reset.
    int loops = 0;
    AnimationDataPtr data;
    // Called by step with the new current frame.
    std::function<void(int)> stepCallBack;
    // While running in play mode a request for an animation of lower priority is refused.
    int priority = 0;
    int id = 0;
    // Run once by the image when it sees done.
    std::function<void()> completeCallback;

private:
    std::string _name;
};

using AnimationPtr = std::shared_ptr<Animation>;

} // namespace assets
