#pragma once
// The atlas of every frame of an entity class's image. Joined, one bitmap holds every frame on a near-square grid
// (cell 0 the default frame, then the animations' frames in the case-insensitive order of their names); this is
// what is stored, rendered and addressed by the animations' frame cells. Split, every frame of every animation
// is a bitmap of its own, which the drawing window paints into. Owned by the image (clones share it).

#include "assets/Animation.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/geom/Point.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace assets {

class Image;

class SpriteSheet {
public:
    // A joined sheet whose default frame is a copy of the image's bitmap: a one-cell atlas, or an atlas of `size`
    // (pixels) with the default frame in cell 0.
    static std::shared_ptr<SpriteSheet> create(Image& image, std::optional<platform::geom::Point> size = std::nullopt);
    // A joined sheet whose atlas is a copy of a loaded atlas (the default frame: the image's bitmap now).
    static std::shared_ptr<SpriteSheet> fromLoadedData(Image& image, const platform::display::BitmapData& atlas);
    SpriteSheet() = default;
    ~SpriteSheet();

    // Atlas cells -> one bitmap per frame per animation.
    void split(Image& image);
    // Split frames -> a new atlas; each frame's cell is written into its animation's frame list.
    void join(Image& image);
    // A frame-sized bitmap of opaque green (callers copy over it; what they do not cover stays green).
    platform::display::BitmapDataPtr generateFrame() const;
    // Inserts a copy of the current frame after it (or starts the list with a copy of the default frame).
    void addFrame(const Animation& animation);
    // Removes the frame at the animation's current index (splice rules); the bitmap is not released.
    void deleteFrame(const Animation& animation);
    // Forgets the animation's frame list.
    void deleteAnimation(const Animation& animation);
    // Copies the atlas cell of frame `index` of the animation into `target`.
    void readFrameFromAtlas(platform::display::BitmapData& target, int index, const Animation* animation) const;
    // The split bitmap of the animation's current frame; none (logged when there is no list) otherwise.
    platform::display::BitmapDataPtr currentFrame(const Animation* animation) const;
    // Split state only: copies `source` into the current frame.
    void writeToCurrentFrame(const platform::display::BitmapData& source, const Animation* animation);
    // The current frame (from the atlas while joined) into `target`.
    void readFromCurrentFrame(platform::display::BitmapData& target, const Animation* animation) const;
    void readFromDefaultFrame(platform::display::BitmapData& target) const;
    // Copies `source` into the default frame and into cell 0 of the atlas.
    void updateDefaultFrame(const platform::display::BitmapData& source);
    // A new frame size; every split frame is rebuilt at it (cropped, or grown with green). The atlas stays.
    void resize(const platform::display::BitmapData& newDefaultFrame);
    // Releases the split frames except the animation's current one and empties the frame map.
    void cleanup(const Animation* animation);
    void debugDisplay(Image& image) { }

    const platform::display::BitmapDataPtr& get_bitmapData() const { return _bitmapData; }
    // Releases the previous atlas.
    const platform::display::BitmapDataPtr& set_bitmapData(platform::display::BitmapDataPtr atlas);

    // Width (x) and height (y) of one frame, pixels: the default frame's size.
    platform::geom::Point frameSize;
    platform::display::BitmapDataPtr defaultFrame;
    // The atlas holds the authoritative pixels (after construction, join and fromLoadedData).
    bool joined = true;
    // The split frames by animation name, index-aligned with each animation's frame list.
    std::map<std::string, std::vector<platform::display::BitmapDataPtr>> animationFrames;
    // An empty sprite the image's debug view shows.
    std::shared_ptr<platform::display::Sprite> debug;

private:
    int frameWidth() const { return static_cast<int>(frameSize.x); }
    int frameHeight() const { return static_cast<int>(frameSize.y); }
    // The rectangle of cell (column, row) in the atlas.
    platform::geom::Rectangle cellRect(const platform::geom::Point& cell) const;

    platform::display::BitmapDataPtr _bitmapData;
};

using SpriteSheetPtr = std::shared_ptr<SpriteSheet>;

} // namespace assets
