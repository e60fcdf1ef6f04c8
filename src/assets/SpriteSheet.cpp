/*
 * Keeps an image's animation frames in two forms and converts between them. A sheet starts joined,
 * as one atlas; split copies the cells into separate bitmaps, which the add, delete and write
 * methods work on, and join lays them out on a new atlas and writes the new cells into the
 * animations. frameSize ties the forms together, since a cell's pixel position is its column and
 * row times that size. addFrame and deleteFrame change only the bitmap lists here, so the
 * animation's own frame list has to be kept in step by the caller.
 */
#include "assets/SpriteSheet.h"

#include "assets/Image.h"
#include "assets/SpliceIndex.h"
#include "math/GridUtils.h"
#include "platform/runtime/Log.h"

#include <algorithm>

namespace assets {

using platform::display::BitmapData;
using platform::display::BitmapDataPtr;
using platform::geom::Point;
using platform::geom::Rectangle;

namespace {

// Transparent white: the fill of every new atlas.
constexpr uint32_t ATLAS_FILL = 0x00FFFFFF;
// Opaque green: the fill of a new frame, visible wherever a copy does not cover it.
constexpr uint32_t FRAME_FILL = 0xFF00FF00;

// A plain copy of the whole of `source` (clipped to `target`) to (x, y).
void copyWhole(const BitmapData& source, BitmapData& target, const Rectangle& rect, double x = 0, double y = 0)
{
    target.copyPixels(source, rect, Point(x, y));
}

} // namespace

SpriteSheet::~SpriteSheet() = default;

std::shared_ptr<SpriteSheet> SpriteSheet::create(Image& image, std::optional<Point> size)
{
    auto sheet = std::make_shared<SpriteSheet>();
    sheet->debug = platform::display::Sprite::create();
    sheet->joined = true;
    const BitmapDataPtr& bitmap = image.bitmapData();
    // A clone, so later edits of the default frame do not reach the image's bitmap. An image
    // without a bitmap gets a 0 by 0 frame.
    sheet->defaultFrame = bitmap ? bitmap->clone() : BitmapData::create(0, 0);
    sheet->frameSize = Point(sheet->defaultFrame->width(), sheet->defaultFrame->height());
    if (size)
        sheet->_bitmapData = BitmapData::create(static_cast<int>(size->x), static_cast<int>(size->y), true, ATLAS_FILL);
    else
        sheet->_bitmapData = BitmapData::create(sheet->frameWidth(), sheet->frameHeight(), true, ATLAS_FILL);
    // Fills only the first cell; the rest of a larger atlas stays transparent white.
    if (bitmap) copyWhole(*bitmap, *sheet->_bitmapData, Rectangle(0, 0, sheet->frameSize.x, sheet->frameSize.y));
    return sheet;
}

std::shared_ptr<SpriteSheet> SpriteSheet::fromLoadedData(Image& image, const BitmapData& atlas)
{
    auto sheet = create(image, Point(atlas.width(), atlas.height()));
    // Covers cell 0 as well, so the atlas shows the loaded pixels there while defaultFrame keeps
    // the image's own.
    copyWhole(atlas, *sheet->_bitmapData, atlas.rect());
    return sheet;
}

Rectangle SpriteSheet::cellRect(const Point& cell) const
{
    // With frames of 32 by 48 pixels, cell (2, 1) starts at x 64, y 48.
    return Rectangle(cell.x * frameSize.x, cell.y * frameSize.y, frameSize.x, frameSize.y);
}

BitmapDataPtr SpriteSheet::generateFrame() const
{
    return BitmapData::create(frameWidth(), frameHeight(), true, FRAME_FILL);
}

void SpriteSheet::split(Image& image)
{
    for (const auto& name : image.get_animationNames()) {
        QLOG("split animation:", name);
        std::vector<BitmapDataPtr> frames;
        AnimationPtr animation = image.animationByName(name);
        // The animation's offsets decide how many bitmaps are made. A name without an animation
        // still gets an entry, with an empty list.
        size_t count = animation ? animation->get_data()->frameOffsets.size() : 0;
        for (size_t j = 0; j < count; ++j) {
            QLOG("push frame:", j);
            // Each frame gets its own bitmap even when two offsets name the same cell, so painting
            // one does not change the other.
            BitmapDataPtr frame = generateFrame();
            readFrameFromAtlas(*frame, int(j), animation.get());
            frames.push_back(frame);
        }
        animationFrames[name] = std::move(frames);
    }
    // From here on writeToCurrentFrame accepts pixels, and readFromCurrentFrame uses the separate
    // bitmaps instead of the atlas.
    joined = false;
    debugDisplay(image);
}

void SpriteSheet::readFrameFromAtlas(BitmapData& target, int index, const Animation* animation) const
{
    if (!animation) {
        QLOG("ERROR: cannot read frame from null animation");
        return;
    }
    const auto& offsets = animation->get_data()->frameOffsets;
    // A bad index leaves the target untouched; a frame made by generateFrame then stays green.
    if (index < 0 || size_t(index) >= offsets.size()) {
        QLOG("ERROR: null offset for frame:", index);
        return;
    }
    const Point& offset = offsets[size_t(index)];
    QLOG("readFrameFromAtlas: animation:'", animation->get_name(), "' index [", index, "]: ", offset.x, ",", offset.y);
    if (_bitmapData) target.copyPixels(*_bitmapData, cellRect(offset), Point(0, 0));
}

void SpriteSheet::join(Image& image)
{
    // The old atlas can go first because the new one is built from defaultFrame and
    // animationFrames alone. The frames therefore have to be split out beforehand; with an empty
    // map only the default frame is kept.
    if (_bitmapData) _bitmapData->dispose();
    std::vector<std::string> names = image.get_animationNames();
    // Starts at 1 for the default frame: animations of 3 and 2 frames give 6. Lists under names
    // the image no longer has are not counted, and the placing loop below must skip the same ones
    // or the grid would not fit.
    int n = 1;
    for (const auto& name : names) {
        auto it = animationFrames.find(name);
        if (it != animationFrames.end()) n += int(it->second.size());
    }
    Point grid = math::GridUtils::calcGrid(n);
    const int cols = static_cast<int>(grid.x);
    const int rows = static_cast<int>(grid.y);
    QLOG("Join sheet grid calculated. frames:", n, " cols:", cols, " rows:", rows);
    set_bitmapData(BitmapData::create(static_cast<int>(frameSize.x * cols), static_cast<int>(frameSize.y * rows), true,
                                      ATLAS_FILL));
    QLOG("new atlas created: ", _bitmapData->width(), ",", _bitmapData->height());
    copyWhole(*defaultFrame, *_bitmapData, Rectangle(0, 0, frameSize.x, frameSize.y));

    // Cell 0 is taken by the default frame. The index runs on across animations, so lists of 3 and
    // 2 frames take cells 1 to 3 and 4 to 5.
    int index = 1;
    for (const auto& name : names) {
        auto it = animationFrames.find(name);
        if (it == animationFrames.end()) continue;
        AnimationPtr animation = image.animationByName(name);
        size_t frameIndex = 0;
        for (const auto& frame : it->second) {
            Point pos = math::GridUtils::gridPos(index, cols);
            QLOG("fetch new offset [", index, "]: ", cols, ",", rows);
            QLOG("offset [", index, "]: ", pos.x, ",", pos.y);
            if (animation) {
                auto& offsets = animation->get_data()->frameOffsets;
                // The sheet may hold more frames than the animation has offsets for, so the list
                // grows before the write.
                if (offsets.size() <= frameIndex) offsets.resize(frameIndex + 1);
                // Stored as column and row, not pixels; the copy below multiplies by the frame
                // size.
                offsets[frameIndex] = pos;
            }
            // A null frame still uses up its cell and its frame index, which keeps later frames
            // aligned with their offsets.
            if (frame)
                _bitmapData->copyPixels(*frame, Rectangle(0, 0, frameSize.x, frameSize.y),
                                        Point(pos.x * frameSize.x, pos.y * frameSize.y));
            ++index;
            ++frameIndex;
        }
    }
    joined = true;
}

void SpriteSheet::addFrame(const Animation& animation)
{
    auto it = animationFrames.find(animation.get_name());
    if (it == animationFrames.end()) {
        // The first frame of a new list is a clone, so painting it leaves the default frame alone.
        animationFrames[animation.get_name()] = {defaultFrame->clone()};
        return;
    }
    auto& frames = it->second;
    const int current = animation.get_currentFrame();
    if (current >= 0 && size_t(current) < frames.size()) {
        // With frames A, B, C and current index 1, the result is A, B, copy of B, C.
        frames.insert(frames.begin() + current + 1, frames[size_t(current)]->clone());
        return;
    }
    // No current frame to copy (before the first step, or past the end): the new frame starts as the default
    // frame, right after the current index as far as the list reaches.
    long at = std::clamp<long>(long(current) + 1, 0, long(frames.size()));
    // Index -1 gives position 0, the front; index 7 in a list of 3 gives position 3, the end.
    frames.insert(frames.begin() + at, defaultFrame->clone());
}

void SpriteSheet::deleteFrame(const Animation& animation)
{
    auto it = animationFrames.find(animation.get_name());
    if (it == animationFrames.end()) return;
    auto& frames = it->second;
    // A negative index counts from the end here, unlike in addFrame: with 3 frames, -1 removes the
    // last one and 3 removes nothing. The bitmap is not disposed, so other holders can go on using
    // it.
    if (auto index = spliceIndex(animation.get_currentFrame(), frames.size()))
        frames.erase(frames.begin() + long(*index));
}

void SpriteSheet::deleteAnimation(const Animation& animation)
{
    animationFrames.erase(animation.get_name());
}

BitmapDataPtr SpriteSheet::currentFrame(const Animation* animation) const
{
    if (!animation) {
        QLOG("ERROR: attempt to get current frame of null animation");
        return nullptr;
    }
    auto it = animationFrames.find(animation->get_name());
    if (it == animationFrames.end()) {
        QLOG("ERROR: no frames available for animation '", animation->get_name(), "'");
        return nullptr;
    }
    int index = animation->get_currentFrame();
    // An index outside the list returns null without a log line. Otherwise the caller gets the
    // frame itself, not a copy, so painting into it changes the sheet.
    if (index < 0 || size_t(index) >= it->second.size()) return nullptr;
    return it->second[size_t(index)];
}

void SpriteSheet::writeToCurrentFrame(const BitmapData& source, const Animation* animation)
{
    if (joined) {
        QLOG("ERROR - writing to atlas unsupported currently");
        return;
    }
    BitmapDataPtr frame = currentFrame(animation);
    if (!frame) {
        QLOG("ERROR - current frame is null: cannot write");
        return;
    }
    QLOG("writing new bitmap data to current animation frame");
    // The copy is limited to one frame's size, so a larger source is cropped.
    frame->copyPixels(source, Rectangle(0, 0, frameSize.x, frameSize.y), Point(0, 0));
}

void SpriteSheet::readFromCurrentFrame(BitmapData& target, const Animation* animation) const
{
    if (joined) {
        // While joined, the frame is found through the animation's cell; while split, through its
        // current index in the bitmap list.
        std::optional<Point> cell = animation ? animation->currentFrameOffset() : std::nullopt;
        if (!cell) {
            QLOG("ERROR - the animation has no current frame cell: cannot read");
            return;
        }
        if (_bitmapData) target.copyPixels(*_bitmapData, cellRect(*cell), Point(0, 0));
        return;
    }
    BitmapDataPtr frame = currentFrame(animation);
    if (!frame) {
        QLOG("ERROR - current frame is null: cannot read");
        return;
    }
    target.copyPixels(*frame, Rectangle(0, 0, frameSize.x, frameSize.y), Point(0, 0));
}

void SpriteSheet::readFromDefaultFrame(BitmapData& target) const
{
    target.copyPixels(*defaultFrame, defaultFrame->rect(), Point(0, 0));
}

void SpriteSheet::updateDefaultFrame(const BitmapData& source)
{
    // Limits both copies to the default frame's size, so a larger source does not spill into
    // neighbouring cells of an atlas laid out at that size.
    Rectangle rect(0, 0, defaultFrame->width(), defaultFrame->height());
    defaultFrame->copyPixels(source, rect, Point(0, 0));
    if (_bitmapData) _bitmapData->copyPixels(source, rect, Point(0, 0));
}

void SpriteSheet::resize(const BitmapData& newDefaultFrame)
{
    defaultFrame = newDefaultFrame.clone();
    // Set before the loop because generateFrame and the copy rectangle both use it. Growing from
    // 32 to 48 pixels wide leaves the 16 new columns green. The atlas keeps its old layout until
    // join builds a new one, while cellRect already works with the new size.
    frameSize = Point(defaultFrame->width(), defaultFrame->height());
    for (auto& [name, frames] : animationFrames) {
        std::vector<BitmapDataPtr> rebuilt;
        rebuilt.reserve(frames.size());
        for (const auto& old : frames) {
            BitmapDataPtr frame = generateFrame();
            if (old) frame->copyPixels(*old, Rectangle(0, 0, frameSize.x, frameSize.y), Point(0, 0));
            rebuilt.push_back(frame);
        }
        frames = std::move(rebuilt);
    }
}

void SpriteSheet::cleanup(const Animation* animation)
{
    // The drawing window's canvas keeps painting into the current frame, so that one bitmap stays.
    BitmapDataPtr keep = animation ? currentFrame(animation) : nullptr;
    for (auto& [name, frames] : animationFrames) {
        QLOG("dispose frames for animation:", name);
        for (auto& frame : frames) {
            if (!frame) continue;
            if (frame == keep)
                QLOG("don't dispose current frame...");
            else
                frame->dispose();
        }
    }
    // Drops the kept bitmap from the map too, so it lives on only through its other holders. Frame
    // edits that join has not yet copied into the atlas are lost here.
    animationFrames.clear();
}

const BitmapDataPtr& SpriteSheet::set_bitmapData(BitmapDataPtr atlas)
{
    // Setting the same atlas again must not dispose it. A replaced atlas is released for everyone
    // who still holds it, so other users have to fetch the new one.
    if (_bitmapData && _bitmapData != atlas) _bitmapData->dispose();
    _bitmapData = std::move(atlas);
    return _bitmapData;
}

} // namespace assets
