// The atlas: its layout for every frame count, split and join, frame edits and resizing.

#include "assets/SpriteSheet.h"

#include "SheetHelpers.h"
#include "assets/Image.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using assets::Animation;
using assets::Image;
using assets::SpriteSheet;
using assettest::filled;
using assettest::imageWith;
using assettest::pattern;
using assettest::sameRegion;
using platform::display::BitmapData;
using platform::geom::Point;

namespace {

// Alpha zero over white, the value expected in atlas cells that hold no frame.
constexpr uint32_t CLEAR = 0x00FFFFFF;
// Opaque green, expected in those parts of a split or resized frame for which there are no source
// pixels.
constexpr uint32_t GREEN = 0xFF00FF00;

// A split sheet whose animation frames are patterns numbered from 1 in the atlas order.
std::shared_ptr<SpriteSheet> splitSheet(Image& image, int w, int h)
{
    image.set_spriteSheet(SpriteSheet::create(image));
    auto sheet = image.get_spriteSheet();
    // The seed runs on across animations instead of restarting for each, so no two frames share a
    // pattern and a frame put in the wrong cell shows up. With Idle holding one frame and walk
    // two, Idle gets 1 and walk gets 2 and 3. The callers use seed 0 for the default frame.
    uint32_t seed = 1;
    for (const auto& name : image.get_animationNames()) {
        auto& frames = sheet->animationFrames[name];
        // The number of offsets decides how many frames are made. Their values do not matter yet,
        // because join writes the real cell positions.
        for (size_t i = 0; i < image.animationByName(name)->get_data()->frameOffsets.size(); ++i)
            frames.push_back(pattern(w, h, seed++));
    }
    // The frames were put in by hand and not by split, so the flag that split leaves false has to
    // be cleared here.
    sheet->joined = false;
    return sheet;
}

TEST(SpriteSheet, JoinLayoutForOneToSixteenCells)
{
    // The expected grid has the square root of n, rounded up, as its columns, and n / cols,
    // rounded up, as its rows. For n = 5 that is 3 columns and 2 rows; for n = 10 it is 4 and 3.
    // Entry 0 is only there so that grids[n] needs no shift.
    struct Grid {
        int cols, rows;
    };
    // n = 1 + frames: 1 -> 1x1, 2 -> 2x1, 3..4 -> 2x2, 5..6 -> 3x2, 7..9 -> 3x3, 10..12 -> 4x3, 13..16 -> 4x4.
    const Grid grids[17] = {{0, 0}, {1, 1}, {2, 1}, {2, 2}, {2, 2}, {3, 2}, {3, 2}, {3, 3}, {3, 3},
                            {3, 3}, {4, 3}, {4, 3}, {4, 3}, {4, 4}, {4, 4}, {4, 4}, {4, 4}};
    // Width and height differ so that a mix-up of the two axes cannot pass.
    const int w = 8, h = 6;
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        testsupport::LogCapture quiet;
        auto defaultFrame = pattern(w, h, 0);
        // The default frame takes one cell, which leaves n - 1 for the animation. At n = 1 the
        // animation has no frames and the atlas is a single cell.
        auto image = imageWith(defaultFrame, {{"a", n - 1}});
        auto sheet = splitSheet(*image, w, h);
        sheet->join(*image);
        // Fetched after join, since the sheet starts with a one-cell atlas and the size under test
        // is the one join gives it.
        const auto& atlas = *sheet->get_bitmapData();
        const Grid g = grids[n];
        ASSERT_EQ(atlas.width(), w * g.cols);
        ASSERT_EQ(atlas.height(), h * g.rows);
        EXPECT_TRUE(sheet->joined);
        EXPECT_TRUE(sameRegion(atlas, 0, 0, *defaultFrame, 0, 0, w, h)) << "cell 0 is the default frame";
        const auto& offsets = image->animationByName("a")->get_data()->frameOffsets;
        // Cells are numbered row by row and cell k holds frame k - 1. With n = 5 on the 3x2 grid,
        // k = 4 is column 1, row 1 and holds frame 3, while k = 5 has no frame and must be clear.
        for (int k = 1; k < g.cols * g.rows; ++k) {
            int col = k % g.cols, row = k / g.cols;
            if (k < n) {
                // Offsets count cells, not pixels; the pixel position is the offset times the
                // frame size.
                EXPECT_EQ(offsets[size_t(k - 1)], Point(col, row)) << "frame " << k - 1;
                EXPECT_TRUE(
                    sameRegion(atlas, col * w, row * h, *sheet->animationFrames["a"][size_t(k - 1)], 0, 0, w, h));
            } else {
                EXPECT_TRUE(filled(atlas, col * w, row * h, w, h, CLEAR)) << "cell " << k << " stays transparent";
            }
        }
    }
}

TEST(SpriteSheet, AnimationsTakeCellsInTheOrderOfTheirNames)
{
    // Inserted out of order on purpose. The sort ignores case, so Idle comes after both b and B; a
    // plain byte comparison would put B and Idle ahead of b.
    auto image = imageWith(pattern(4, 4, 0), {{"walk", 2}, {"Idle", 1}, {"b", 1}, {"B", 1}});
    auto sheet = splitSheet(*image, 4, 4);
    EXPECT_EQ(image->get_animationNames(), (std::vector<std::string>{"b", "B", "Idle", "walk"}))
        << "names equal but for case keep their order";
    // Five frames and the default make six cells, so the grid is 3x2: b and B fill the rest of the
    // first row, Idle and walk the second. At 4x4 pixels a cell, the atlas is 12x8.
    sheet->join(*image);
    EXPECT_EQ(image->animationByName("b")->get_data()->frameOffsets[0], Point(1, 0));
    EXPECT_EQ(image->animationByName("B")->get_data()->frameOffsets[0], Point(2, 0));
    EXPECT_EQ(image->animationByName("Idle")->get_data()->frameOffsets[0], Point(0, 1));
    EXPECT_EQ(image->animationByName("walk")->get_data()->frameOffsets[0], Point(1, 1));
    EXPECT_EQ(image->animationByName("walk")->get_data()->frameOffsets[1], Point(2, 1));
    EXPECT_EQ(sheet->get_bitmapData()->width(), 12);
    EXPECT_EQ(sheet->get_bitmapData()->height(), 8);
}

// Three frames and the default fill a 2x2 grid exactly. Idle sorts before walk and gets cell 1,
// which pushes walk down to cells 2 and 3, although walk was inserted first.
TEST(SpriteSheet, WalkAndIdleOnATwoByTwoAtlas)
{
    auto image = imageWith(pattern(4, 4, 0), {{"walk", 2}, {"Idle", 1}});
    auto sheet = splitSheet(*image, 4, 4);
    sheet->join(*image);
    EXPECT_EQ(image->animationByName("Idle")->get_data()->frameOffsets[0], Point(1, 0));
    EXPECT_EQ(image->animationByName("walk")->get_data()->frameOffsets[0], Point(0, 1));
    EXPECT_EQ(image->animationByName("walk")->get_data()->frameOffsets[1], Point(1, 1));
    EXPECT_EQ(sheet->get_bitmapData()->width(), 8);
    EXPECT_EQ(sheet->get_bitmapData()->height(), 8);
}

TEST(SpriteSheet, AnAnimationWithoutFramesInTheSheetGetsNoCell)
{
    auto image = imageWith(pattern(4, 4, 0), {{"a", 1}});
    auto lone = Animation::create("lone");
    // This offset has no matching list in animationFrames. Join goes by those lists, so it must
    // leave the value as it is; 5,5 lies far outside the small atlas and could not come from join.
    lone->get_data()->frameOffsets = {Point(5, 5)};
    image->insertAnimation(lone);
    image->set_spriteSheet(SpriteSheet::create(*image));
    auto sheet = image->get_spriteSheet();
    sheet->animationFrames["a"] = {pattern(4, 4, 1)};
    sheet->join(*image);
    EXPECT_EQ(lone->get_data()->frameOffsets[0], Point(5, 5));
    EXPECT_EQ(sheet->get_bitmapData()->width(), 8) << "two cells: the default frame and a's";
}

TEST(SpriteSheet, SplitThenJoinReproducesEveryFrame)
{
    testsupport::LogCapture quiet;
    auto image = imageWith(pattern(5, 3, 0), {{"walk", 3}, {"jump", 2}});
    auto sheet = splitSheet(*image, 5, 3);
    sheet->join(*image);
    // Deep copies are needed here, because the cleanup below disposes the frames themselves and
    // their pixels could no longer be compared.
    std::map<std::string, std::vector<std::shared_ptr<BitmapData>>> before;
    for (const auto& [name, frames] : sheet->animationFrames)
        for (const auto& f : frames) before[name].push_back(f->clone());
    auto defaultBefore = sheet->defaultFrame->clone();
    // Disposes the frames and empties the lists, so whatever split delivers next can only come
    // from the atlas and the offsets that join wrote.
    sheet->cleanup(nullptr);
    sheet->split(*image);
    EXPECT_FALSE(sheet->joined);
    for (const auto& [name, frames] : before) {
        // The size is asserted first, as the loop below indexes the new list by the old length.
        ASSERT_EQ(sheet->animationFrames[name].size(), frames.size());
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_TRUE(sameRegion(*sheet->animationFrames[name][i], 0, 0, *frames[i], 0, 0, 5, 3)) << name << i;
    }
    // A second round trip, this time with the lists still filled when split runs. Repeating it
    // must not shift or alter a pixel.
    sheet->join(*image);
    sheet->split(*image);
    for (const auto& [name, frames] : before)
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_TRUE(sameRegion(*sheet->animationFrames[name][i], 0, 0, *frames[i], 0, 0, 5, 3));
    EXPECT_TRUE(sameRegion(*sheet->defaultFrame, 0, 0, *defaultBefore, 0, 0, 5, 3));
}

TEST(SpriteSheet, SplitOutsideTheAtlasLeavesGreen)
{
    testsupport::LogCapture logs;
    auto image = imageWith(pattern(4, 4, 0), {{"a", 1}, {"empty", 0}});
    // Half a cell is 2 pixels here, so the frame covers atlas columns 2 to 5. Only columns 2 and 3
    // exist; they land in frame columns 0 and 1, and columns 2 and 3 of the frame stay green.
    image->animationByName("a")->get_data()->frameOffsets[0] = Point(0.5, 0); // half outside a one-cell atlas
    image->set_spriteSheet(SpriteSheet::create(*image));
    auto sheet = image->get_spriteSheet();
    sheet->split(*image);
    const auto& frame = *sheet->animationFrames["a"][0];
    EXPECT_TRUE(sameRegion(frame, 0, 0, *image->bitmapData(), 2, 0, 2, 4));
    EXPECT_TRUE(filled(frame, 2, 0, 2, 4, GREEN));
    EXPECT_TRUE(sheet->animationFrames["empty"].empty());
    EXPECT_TRUE(logs.contains("split animation:a"));
    EXPECT_TRUE(logs.contains("readFrameFromAtlas: animation:'a' index [0]: 0.5,0"));
}

TEST(SpriteSheet, ReadFrameFromAtlasRefusesWhatIsNotThere)
{
    testsupport::LogCapture logs;
    auto image = imageWith(pattern(4, 4, 0), {{"a", 1}});
    auto sheet = SpriteSheet::create(*image);
    // Filled with a recognisable colour, so that a refused read which still wrote something would
    // be noticed at the end.
    auto target = BitmapData::create(4, 4, true, 0x12345678);
    sheet->readFrameFromAtlas(*target, 0, nullptr);
    EXPECT_TRUE(logs.contains("ERROR: cannot read frame from null animation"));
    // The animation has one offset, index 0, so index 3 has nothing to read from.
    sheet->readFrameFromAtlas(*target, 3, image->animationByName("a").get());
    EXPECT_TRUE(logs.contains("ERROR: null offset for frame:3"));
    EXPECT_TRUE(filled(*target, 0, 0, 4, 4, 0x12345678));
}

TEST(SpriteSheet, AddFrameCopiesTheCurrentFrame)
{
    auto image = imageWith(pattern(4, 4, 0), {{"a", 3}});
    auto animation = image->animationByName("a");
    image->set_spriteSheet(SpriteSheet::create(*image));
    auto sheet = image->get_spriteSheet();

    // No list yet: one copy of the default frame.
    sheet->addFrame(*animation);
    ASSERT_EQ(sheet->animationFrames["a"].size(), 1u);
    EXPECT_TRUE(sameRegion(*sheet->animationFrames["a"][0], 0, 0, *sheet->defaultFrame, 0, 0, 4, 4));
    // Compares pointers: the new frame must be a bitmap of its own, or drawing into it would
    // change the default frame too.
    EXPECT_NE(sheet->animationFrames["a"][0], sheet->defaultFrame);

    struct Case {
        const char* name;
        int current; // steps after reset
        size_t insertedAt;
        int copiedSeed; // -1: the default frame
    };
    // Reset puts the index at -1, so two steps reach frame 1: its pattern, seed 11, is copied and
    // inserted right behind it at 2. With no step the index is still -1 and a default copy goes in
    // at 0. An index beyond the list appends a default copy at 3.
    const Case cases[] = {
        {"on frame 1 of three", 2, 2, 11}, {"before the first step", 0, 0, -1}, {"past the end", -1, 3, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is set up afresh for each case, as addFrame has made the previous one longer.
        sheet->animationFrames["a"] = {pattern(4, 4, 10), pattern(4, 4, 11), pattern(4, 4, 12)};
        animation->reset();
        if (c.current >= 0) {
            for (int i = 0; i < c.current; ++i) animation->step();
        } else {
            // An index the sheet's list does not reach.
            animation->get_data()->frameOffsets.resize(6);
            animation->goTo(6);
        }
        sheet->addFrame(*animation);
        const auto& frames = sheet->animationFrames["a"];
        ASSERT_EQ(frames.size(), 4u);
        auto expected = c.copiedSeed < 0 ? sheet->defaultFrame : pattern(4, 4, uint32_t(c.copiedSeed));
        EXPECT_TRUE(sameRegion(*frames[c.insertedAt], 0, 0, *expected, 0, 0, 4, 4));
        // Undoes the stretch to six offsets, so that the cases do not depend on their order.
        animation->get_data()->frameOffsets.resize(3);
    }
}

TEST(SpriteSheet, CurrentFrameAndWritingToIt)
{
    testsupport::LogCapture logs;
    auto image = imageWith(pattern(4, 4, 0), {{"a", 2}});
    auto animation = image->animationByName("a");
    image->set_spriteSheet(SpriteSheet::create(*image));
    auto sheet = image->get_spriteSheet();
    auto source = pattern(4, 4, 7);

    // A newly created sheet counts as joined, and in that state a write to a frame is refused with
    // a log line.
    sheet->writeToCurrentFrame(*source, animation.get());
    EXPECT_TRUE(logs.contains("ERROR - writing to atlas unsupported currently"));
    EXPECT_EQ(sheet->currentFrame(nullptr), nullptr);
    EXPECT_TRUE(logs.contains("ERROR: attempt to get current frame of null animation"));
    // The animation has offsets, but the sheet has no frame list for it until split has run.
    EXPECT_EQ(sheet->currentFrame(animation.get()), nullptr);
    EXPECT_TRUE(logs.contains("ERROR: no frames available for animation 'a'"));

    sheet->split(*image);
    animation->reset();
    // Drops the errors provoked above, which would otherwise fail the check that no ERROR is
    // logged for index -1.
    logs.clear();
    // Standing before the first step is a normal state: the lookup returns null without an error,
    // and only an attempt to write there is logged.
    EXPECT_EQ(sheet->currentFrame(animation.get()), nullptr) << "index -1";
    EXPECT_FALSE(logs.contains("ERROR"));
    sheet->writeToCurrentFrame(*source, animation.get());
    EXPECT_TRUE(logs.contains("ERROR - current frame is null: cannot write"));
    animation->step();
    animation->step(); // frame 1
    sheet->writeToCurrentFrame(*source, animation.get());
    EXPECT_TRUE(sameRegion(*sheet->animationFrames["a"][1], 0, 0, *source, 0, 0, 4, 4));
    auto target = BitmapData::create(4, 4, true, 0);
    sheet->readFromCurrentFrame(*target, animation.get());
    EXPECT_TRUE(sameRegion(*target, 0, 0, *source, 0, 0, 4, 4));
}

TEST(SpriteSheet, ReadingTheCurrentFrameWhileJoined)
{
    testsupport::LogCapture logs;
    auto defaultFrame = pattern(4, 4, 0);
    auto image = imageWith(defaultFrame, {{"a", 1}});
    auto animation = image->animationByName("a");
    auto atlas = BitmapData::create(8, 4, true, 0);
    // Only cell 1 is filled, and cell 0 stays blank. This has to happen before fromLoadedData,
    // which takes a copy of the atlas.
    atlas->copyPixels(*pattern(4, 4, 9), {0, 0, 4, 4}, Point(4, 0));
    auto sheet = SpriteSheet::fromLoadedData(*image, *atlas);
    // Set after the sheet was made, since the offset is looked up when a frame is read. Cell 1,0
    // begins at pixel 4,0.
    animation->get_data()->frameOffsets[0] = Point(1, 0);
    animation->reset();
    auto target = BitmapData::create(4, 4, true, 0x11111111);
    sheet->readFromCurrentFrame(*target, animation.get()); // no current cell before the first step
    EXPECT_TRUE(filled(*target, 0, 0, 4, 4, 0x11111111));
    EXPECT_TRUE(logs.contains("no current frame cell: cannot read"));
    animation->step();
    sheet->readFromCurrentFrame(*target, animation.get());
    EXPECT_TRUE(sameRegion(*target, 0, 0, *pattern(4, 4, 9), 0, 0, 4, 4));
    // Cell 0 of this atlas is blank, so a match with the image's frame shows that the read uses
    // the sheet's own defaultFrame and not the atlas.
    sheet->readFromDefaultFrame(*target);
    EXPECT_TRUE(sameRegion(*target, 0, 0, *defaultFrame, 0, 0, 4, 4));
}

TEST(SpriteSheet, UpdateDefaultFrameWritesCellZeroToo)
{
    auto image = imageWith(pattern(4, 4, 0), {});
    // The size is given in pixels: 12x4 makes room for three cells of 4x4, so there are neighbours
    // that the update must leave clear.
    auto sheet = SpriteSheet::create(*image, Point(12, 4));
    auto fresh = pattern(4, 4, 3);
    sheet->updateDefaultFrame(*fresh);
    EXPECT_TRUE(sameRegion(*sheet->defaultFrame, 0, 0, *fresh, 0, 0, 4, 4));
    EXPECT_TRUE(sameRegion(*sheet->get_bitmapData(), 0, 0, *fresh, 0, 0, 4, 4));
    EXPECT_TRUE(filled(*sheet->get_bitmapData(), 4, 0, 8, 4, CLEAR));
}

TEST(SpriteSheet, ResizeRebuildsEveryFrame)
{
    struct Case {
        int w, h;
    };
    // One case is wider, one narrower and one taller than the original 32x32.
    for (const Case c : {Case{64, 32}, Case{16, 32}, Case{32, 48}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        auto image = imageWith(pattern(32, 32, 0), {{"a", 2}});
        image->set_spriteSheet(SpriteSheet::create(*image));
        auto sheet = image->get_spriteSheet();
        sheet->split(*image);
        // Known patterns replace what split read, so each rebuilt frame can be traced to its
        // source.
        sheet->animationFrames["a"] = {pattern(32, 32, 1), pattern(32, 32, 2)};
        auto atlasBefore = sheet->get_bitmapData();
        // The bitmap passed in sets the new frame size. Its blue must not appear in the animation
        // frames.
        sheet->resize(*BitmapData::create(c.w, c.h, true, 0xFF0000FF));
        EXPECT_EQ(sheet->frameSize, Point(c.w, c.h));
        // Resize works on the frames and keeps the same atlas object.
        EXPECT_EQ(sheet->get_bitmapData(), atlasBefore);
        for (uint32_t i = 0; i < 2; ++i) {
            const auto& frame = *sheet->animationFrames["a"][i];
            ASSERT_EQ(frame.width(), c.w);
            ASSERT_EQ(frame.height(), c.h);
            // Pixels are kept from the top left corner without scaling. At 64x32 the old 32x32
            // block stays and columns 32 to 63 turn green; at 16x32 the right half is cut off; at
            // 32x48 rows 32 to 47 turn green.
            int keptW = std::min(c.w, 32), keptH = std::min(c.h, 32);
            EXPECT_TRUE(sameRegion(frame, 0, 0, *pattern(32, 32, i + 1), 0, 0, keptW, keptH));
            if (c.w > 32) {
                EXPECT_TRUE(filled(frame, 32, 0, c.w - 32, c.h, GREEN));
            }
            if (c.h > 32) {
                EXPECT_TRUE(filled(frame, 0, 32, c.w, c.h - 32, GREEN));
            }
        }
    }
}

TEST(SpriteSheet, CleanupKeepsOnlyTheCurrentFrame)
{
    testsupport::LogCapture logs;
    auto image = imageWith(pattern(4, 4, 0), {{"a", 3}});
    auto animation = image->animationByName("a");
    image->set_spriteSheet(SpriteSheet::create(*image));
    auto sheet = image->get_spriteSheet();
    sheet->split(*image);
    // A copy of the list of shared pointers, so the bitmaps can still be asked whether they are
    // disposed once cleanup has emptied the map.
    auto frames = sheet->animationFrames["a"];
    animation->reset();
    animation->step();
    animation->step(); // frame 1
    // The current frame also leaves the map but is not disposed, so whoever still holds it can go
    // on using it.
    sheet->cleanup(animation.get());
    EXPECT_TRUE(sheet->animationFrames.empty());
    EXPECT_TRUE(frames[0]->isDisposed());
    EXPECT_FALSE(frames[1]->isDisposed());
    EXPECT_TRUE(frames[2]->isDisposed());
    EXPECT_TRUE(logs.contains("don't dispose current frame..."));

    sheet->split(*image);
    frames = sheet->animationFrames["a"];
    // Without an animation there is no current frame to spare.
    sheet->cleanup(nullptr);
    for (const auto& f : frames) EXPECT_TRUE(f->isDisposed());
}

TEST(SpriteSheet, FromLoadedDataIsAJoinedCopy)
{
    auto image = imageWith(pattern(32, 32, 0), {});
    // The size differs from the image's 32x32, which shows that the atlas takes its size from the
    // loaded data: room for 3x2 cells.
    auto loaded = pattern(96, 64, 5);
    auto sheet = SpriteSheet::fromLoadedData(*image, *loaded);
    ASSERT_EQ(sheet->get_bitmapData()->width(), 96);
    ASSERT_EQ(sheet->get_bitmapData()->height(), 64);
    // Both the atlas and the default frame are copies, so later changes to the sheet do not reach
    // the bitmaps they were made from.
    EXPECT_NE(sheet->get_bitmapData(), loaded);
    EXPECT_TRUE(sameRegion(*sheet->get_bitmapData(), 0, 0, *loaded, 0, 0, 96, 64));
    EXPECT_TRUE(sheet->joined);
    EXPECT_TRUE(sheet->animationFrames.empty());
    EXPECT_TRUE(sameRegion(*sheet->defaultFrame, 0, 0, *image->bitmapData(), 0, 0, 32, 32));
    EXPECT_NE(sheet->defaultFrame, image->bitmapData());
}

TEST(SpriteSheet, DeleteFrameAndAnimation)
{
    auto image = imageWith(pattern(4, 4, 0), {{"a", 3}});
    auto animation = image->animationByName("a");
    image->set_spriteSheet(SpriteSheet::create(*image));
    auto sheet = image->get_spriteSheet();
    sheet->deleteFrame(*animation); // no list: nothing
    sheet->split(*image);
    auto second = sheet->animationFrames["a"][1];
    animation->reset();
    animation->step();
    animation->step();
    sheet->deleteFrame(*animation);
    ASSERT_EQ(sheet->animationFrames["a"].size(), 2u);
    // The third frame has moved up into the place of the deleted one.
    EXPECT_NE(sheet->animationFrames["a"][1], second);
    // Unlike cleanup, deleteFrame only takes the bitmap out of the list and leaves it usable for
    // other holders.
    EXPECT_FALSE(second->isDisposed());
    sheet->deleteAnimation(*animation);
    // Uses count because operator[] would itself insert an empty list under the name.
    EXPECT_EQ(sheet->animationFrames.count("a"), 0u);
}

TEST(SpriteSheet, ReplacingTheAtlasReleasesTheOldOne)
{
    auto image = imageWith(pattern(4, 4, 0), {});
    auto sheet = SpriteSheet::create(*image);
    auto old = sheet->get_bitmapData();
    auto fresh = BitmapData::create(4, 4);
    // The setter disposes the atlas it replaces and stores the new bitmap itself, not a copy. A
    // pointer fetched earlier with get_bitmapData is therefore of no use afterwards and must be
    // fetched again.
    sheet->set_bitmapData(fresh);
    EXPECT_TRUE(old->isDisposed());
    EXPECT_EQ(sheet->get_bitmapData(), fresh);
}

} // namespace
