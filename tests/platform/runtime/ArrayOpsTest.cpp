/*
 * Pins down how the array helpers treat positions outside a vector. A negative position counts
 * from the end, and one too far out on either side is clamped, so none of these calls fails.
 * splice, insert and remove change the vector they are given, while slice and indexOf only read
 * it.
 */
#include "platform/runtime/ArrayOps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::runtime::ArrayOps;
using Ints = std::vector<int>;

TEST(ArrayOpsTest, SpliceCountsNegativePositionsFromTheEnd)
{
    struct Case {
        long long pos;
        long long count;
        Ints removed;
        Ints rest;
    };
    const Case cases[] = {
        {1, 2, {1, 2}, {0, 3, 4}},    {0, 5, {0, 1, 2, 3, 4}, {}}, {3, 10, {3, 4}, {0, 1, 2}},
        {-1, 1, {4}, {0, 1, 2, 3}},   {-2, 5, {3, 4}, {0, 1, 2}},  {-9, 1, {0}, {1, 2, 3, 4}},
        {5, 1, {}, {0, 1, 2, 3, 4}},  {6, 1, {}, {0, 1, 2, 3, 4}}, {1, 0, {}, {0, 1, 2, 3, 4}},
        {1, -1, {}, {0, 1, 2, 3, 4}},
    };
    // With five items -2 means index 3, and -9 stops at 0. A count running past the end is cut
    // short, and a negative one removes nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pos) + "," + std::to_string(c.count));
        Ints items = {0, 1, 2, 3, 4};
        EXPECT_EQ(ArrayOps::splice(items, c.pos, c.count), c.removed);
        EXPECT_EQ(items, c.rest);
    }
}

TEST(ArrayOpsTest, InsertRemoveIndexOfAndSlice)
{
    struct Case {
        long long pos;
        Ints after;
    };
    const Case inserts[] = {{0, {9, 0, 1, 2}},  {1, {0, 9, 1, 2}},  {3, {0, 1, 2, 9}},  {10, {0, 1, 2, 9}},
                            {-1, {0, 1, 9, 2}}, {-3, {9, 0, 1, 2}}, {-10, {9, 0, 1, 2}}};
    // Position -1 means before the last item, 3 - 1 = 2, so appending takes a position at or past
    // the size.
    for (const auto& c : inserts) {
        SCOPED_TRACE(c.pos);
        Ints items = {0, 1, 2};
        ArrayOps::insert(items, c.pos, 9);
        EXPECT_EQ(items, c.after);
    }

    std::vector<std::string> names = {"a", "b", "a"};
    EXPECT_TRUE(ArrayOps::remove(names, "a"));
    // Only the first match goes; the later "a" stays and moves to index 1.
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a"}));
    EXPECT_FALSE(ArrayOps::remove(names, "z"));
    EXPECT_EQ(ArrayOps::indexOf(names, "a"), 1);
    EXPECT_EQ(ArrayOps::indexOf(names, "z"), -1);
    EXPECT_EQ(ArrayOps::indexOf(Ints{5, 6, 5}, 5, 1), 2);
    EXPECT_EQ(ArrayOps::indexOf(Ints{5, 6, 5}, 5, -1), 2);

    Ints items = {0, 1, 2, 3, 4};
    EXPECT_EQ(ArrayOps::slice(items, 1, 3), (Ints{1, 2}));
    EXPECT_EQ(ArrayOps::slice(items, -2), (Ints{3, 4}));
    // The end is exclusive and -1 stands for 4, so items 1 to 3 remain. An end before the start
    // gives an empty result.
    EXPECT_EQ(ArrayOps::slice(items, 1, -1), (Ints{1, 2, 3}));
    EXPECT_EQ(ArrayOps::slice(items, 4, 2), Ints{});
    EXPECT_EQ(ArrayOps::slice(items, 9), Ints{});
    EXPECT_EQ(ArrayOps::slice(items, -99, 99), items);
}
