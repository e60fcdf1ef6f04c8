#include "util/UUID.h"

#include "platform/runtime/Random.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

using util::UUID;

TEST(UUID, ComposeFromClockAndRandomDigits)
{
    static double r = 0;
    auto fixed = [] { return r; };
    r = 0.0;
    EXPECT_EQ(UUID::compose(1580515200000ull, fixed), "fe0c0c0000000040");
    r = 0.999999;
    EXPECT_EQ(UUID::compose(1580515200000ull, fixed), "fe0c0c00ffffff4f");
    r = 0.5;
    EXPECT_EQ(UUID::compose(0x1FFFFFFFFull, fixed), "ffffffff88888848") << "only the low 32 bits of the clock";
}

TEST(UUID, FormAndUniqueness)
{
    std::set<std::string> seen;
    for (int k = 0; k < 20000; ++k) {
        std::string id = UUID::uuid();
        ASSERT_EQ(id.size(), 16u);
        ASSERT_EQ(id[14], '4');
        for (char c : id) ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << id;
        ASSERT_TRUE(seen.insert(id).second) << "repeated id " << id;
    }
}

TEST(UUID, TransientIdsStartAtMinusTwo)
{
    EXPECT_EQ(UUID::id, -1);
    EXPECT_EQ(UUID::nextTransientId(), -2);
    EXPECT_EQ(UUID::nextTransientId(), -3);
    EXPECT_EQ(UUID::id, -3);
}

TEST(UUID, AnIdDrawnAgainInOneRunIsReplacedByAFreshDraw)
{
    // Two ids of one millisecond whose random digits come out the same: the second is drawn again. A clock reading
    // no other test uses, so only these draws can collide.
    static const double draws[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    static size_t next = 0;
    auto scripted = [] { return draws[next++ % std::size(draws)]; };
    const unsigned long long clock = 0x0BADF00Dull;
    EXPECT_EQ(UUID::issue(clock, scripted), "0badf00d00000040");
    EXPECT_EQ(UUID::issue(clock, scripted), "0badf00d88888848") << "the repeat of the first id was drawn again";
    EXPECT_EQ(next, 21u) << "three draws of seven digits";
    // Digits of four values only (16,384 ids in all): 3,000 ids of one millisecond repeat often while the table
    // of handed-out ids grows, and every repeat is drawn again.
    auto fewDigits = [] { return platform::runtime::Random::below(4) / 4.0; };
    std::set<std::string> seen;
    for (int k = 0; k < 3000; ++k)
        ASSERT_TRUE(seen.insert(UUID::issue(0x0BADF00Eull, fewDigits)).second) << "id " << k << " repeated";
}
