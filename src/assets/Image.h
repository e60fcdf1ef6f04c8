#pragma once
// The picture of an entity class and of each placed entity: a Bitmap showing the class's default frame, with the
// class's named animations, the sprite-sheet atlas of all their frames, the tile set over that atlas, the
// current animation and its tick, the bounds of the visible pixels and the sprite's version on the service.
//
// The class's image is the master: every entity gets a clone, which shares the bitmap, the sheet and the frame
// lists but plays its own animation. The image saves its sprite files (animation data and atlas PNG) and
// checks the sprite's version. Built in two phases (create), like every display object of the program.

#include "assets/Animation.h"
#include "assets/SpriteSheet.h"
#include "assets/TickStore.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"
#include "platform/display/Tileset.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "util/OrderedMap.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IEntity;
}
namespace server {
class RESTClient;
class RESTClientEvent;
} // namespace server

namespace assets {

class Image : public platform::display::Bitmap {
public:
    // Animations by name; iteration in insertion order, so that names equal but for case keep their order.
    using AnimationMap = util::OrderedMap<std::string, AnimationPtr>;

    // Shows `bitmap` (shared, not copied) with the given animations (an entity class passes none).
    static std::shared_ptr<Image> create(platform::display::BitmapDataPtr bitmap, AnimationMap animations = {});
    // Made by create only: the tick finds its record from the image's place in the store.
    class Made {
        friend class Image;
        explicit Made() = default;
    };
    Image(Made, platform::display::BitmapDataPtr bitmap, AnimationMap animations);
    ~Image() override;

    // A second player of the same picture: the same bitmap and sheet, clones of the animations.
    std::shared_ptr<Image> clone() const;
    void flip(bool value);
    void setPos(int x, int y);
    // Scales and centres the picture on (x, y); a class spanning several cells is centred on its whole block.
    void setScale(double scaleX, double scaleY, int x, int y);
    // Back to the placed state: unflipped, opaque, at the entity's placed scale and cell, no animation.
    void reset();
    // Recomputes bounds, boundCenter and boundRadius from the visible pixels; always sends "bitmapBoundsChanged".
    void cacheBounds();
    // Registers every animation's frame rectangles in the tile set.
    void updateAnimationGeometry();

    const SpriteSheetPtr& get_spriteSheet() const { return _spriteSheet; }
    // Stores the sheet and points the tile set at its atlas (made on first use; its rectangles stay).
    const SpriteSheetPtr& set_spriteSheet(SpriteSheetPtr sheet);
    // The names sorted by their lower-cased text (ASCII letters), stable: the atlas order.
    std::vector<std::string> get_animationNames() const;
    // A current animation that is running.
    bool get_animating() const { return _current && _current->get_running(); }

    AnimationPtr animationByName(const std::string& name) const;
    // Under its name, replacing one of the same name.
    void insertAnimation(const AnimationPtr& animation);
    // Stores and selects it (looping, priority 0).
    AnimationPtr addAnimation(const AnimationPtr& animation);
    void deleteCurrentAnimation();
    void addFrame();
    void deleteFrame();
    // Makes the named animation current (none: no animation). In play mode a running animation of higher
    // priority is kept. False when the name is unknown (then there is no current animation).
    bool selectAnimation(const std::optional<std::string>& name, int priority, bool loop,
                         std::function<void()> completeCallback, bool revert = true);
    // The tick, once per processed frame: the new frame index, or none when nothing changed.
    std::optional<int> stepAnimation();
    // A current animation that is running or holds a frame: the entity ticks the image then.
    bool get_ticking() const;
    // Drops the current animation (its state stays with it).
    void revert() { play(nullptr); }
    const AnimationPtr& get_currentAnimation() const { return _current; }
    // The tick counter of the current animation.
    int get_skipped() const { return tick().skipped; }
    // A sheet made from this image (one cell: its bitmap), then the debug view when debugEnabled.
    void generateSpriteSheet();
    void debugView();

    // Asks the service for the sprite's version; answers with "VersionCheckComplete".
    void checkVersion();
    void onVersionCheck(server::RESTClientEvent& event);
    // Sends the animation data and the atlas PNG (see the .cpp); the replies come back from the image as
    // "RESTClientSuccess" / "RESTClientFailure".
    void save();
    void saveHandler(server::RESTClientEvent& event);
    // Releases nothing: the bitmap, sheet and tile set are shared with the clones.
    void cleanup();

    // The default picture of a new class: a G x G square in a random colour with a light top and a dark bottom
    // triangle (drawn on a 32 x 32 pattern; pixels outside the square are dropped), bounds computed.
    static std::shared_ptr<Image> get_defaultImage();
    // A random opaque colour: any hue, saturation below 0.6, lightness 0.55 (platform::runtime::Random).
    static uint32_t randomColor();
    static uint32_t randomColorUint() { return randomColor() | 0xFF000000u; }

    int entityClassId = 0;
    int id = 0;
    // The sprite's version on the service, from save replies.
    int version = 0;
    // The smallest rectangle of every pixel with a non-zero alpha, bitmap pixels.
    platform::geom::Rectangle bounds{0, 0, 32, 32};
    // Whole-pixel centre of bounds: the pivot of the entity's tile.
    platform::geom::Point boundCenter;
    int boundRadius = 0;
    AnimationMap animations;
    bool reversed = false;
    bool verticalFlip = false;
    // A save could not send the animation data (no class id yet).
    bool dirty = false;
    // An animation or frame was deleted: a save sends the animation data even when none is left.
    bool animDeleted = false;
    // Set by the entity's scale changes; its pre-render applies the scale to the body and clears it.
    bool physicsDirty = false;
    std::shared_ptr<platform::display::Tileset> tileset;
    std::shared_ptr<platform::display::Sprite> debugContainer;
    std::shared_ptr<platform::display::Sprite> debug;
    // The placed entity showing this image (not owned); set by the entity.
    core::IEntity* entity = nullptr;
    std::shared_ptr<server::RESTClient> versionRestClient;

    // The picture of the last default image made.
    static inline platform::display::BitmapDataPtr _defaultImageData;
    static inline bool debugEnabled = true;

private:
    // Makes `next` current: the state of the animation current until now goes back to it, and `next`'s comes
    // into this image (from another image that held it, if any).
    void play(AnimationPtr next);
    // Gives the held state back to the animation playing.
    void releaseHosting();

    // The tick's fields, in the record the image's store keeps for it: the state of the animation playing while
    // `hosting`, and the tick counter.
    AnimationState& tick() const;

    AnimationPtr _current;

    // The tick once the delay has passed: the held frame, the completion, or one step; NO_FRAME when nothing
    // changed. A plain int: an optional returned from an out-of-line call goes through the stack, and its
    // reload stalls every tick.
    static constexpr int NO_FRAME = -2147483647 - 1;
    int advanceAnimation(Animation& animation);
    // Every tick but the plain count-and-step: no animation, one whose state another image holds, one stopped,
    // not looping, done, held or with a step callback, and a delay of NO_LIMIT.
    int tickSlowly();
    SpriteSheetPtr _spriteSheet;
};

using ImagePtr = std::shared_ptr<Image>;

// Images with their shared record (the control block before the image) in slots of this store.
using ImageStore = TickStore<AnimationState, sizeof(Image) + 64>;

inline AnimationState& Image::tick() const
{
    return ImageStore::recordOf(this);
}

inline std::optional<int> Image::stepAnimation()
{
    // Inline, and on the image's record alone: every entity ticks every frame, and most ticks only count or
    // step one frame. The record's limit is the delay while the tick is that plain count-and-step, and below
    // every count otherwise, so the common tick is one comparison; every other tick goes the slow way.
    AnimationState& t = tick();
    const int skipped = t.skipped;
    if (skipped < t.limit) [[likely]] {
        t.skipped = skipped + 1;
        return std::nullopt;
    }
    if (t.limit != AnimationState::NO_LIMIT) [[likely]] {
        t.skipped = 0;
        return t.stepOne();
    }
    int frame = tickSlowly();
    if (frame == NO_FRAME) return std::nullopt;
    return frame;
}

inline bool Image::get_ticking() const
{
    const AnimationState& t = tick();
    const AnimationState* state = &t;
    if (!t.hosting) {
        if (!_current) return false;
        state = _current->_state;
    }
    return state->running || state->goToState == Animation::STATE_PENDING;
}

} // namespace assets
