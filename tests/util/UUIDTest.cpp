#include "util/UUID.h"

#include <gtest/gtest.h>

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
