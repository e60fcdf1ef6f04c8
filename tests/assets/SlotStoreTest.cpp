// The slot store keeps freed slots for reuse instead of returning them to the heap; under AddressSanitizer a
// use of a freed slot must still be reported.
#include "assets/SlotStore.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define SLOT_STORE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SLOT_STORE_TEST_ASAN 1
#endif
#endif

TEST(SlotStoreTest, AFreedSlotIsHandedOutAgainFirst)
{
    auto& store = assets::SlotStore<40, 8>::instance();
    void* first = store.take();
    void* second = store.take();
    EXPECT_NE(first, second);
    store.give(first);
    EXPECT_EQ(store.take(), first);
    store.give(first);
    store.give(second);
}

TEST(SlotStoreDeathTest, AReadOfAFreedSlotIsReportedUnderTheSanitizer)
{
#ifndef SLOT_STORE_TEST_ASAN
    GTEST_SKIP() << "only AddressSanitizer sees freed slots";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto& store = assets::SlotStore<56, 8>::instance();
    auto* slot = static_cast<volatile char*>(store.take());
    slot[20] = 7;
    store.give(const_cast<char*>(slot));
    EXPECT_DEATH(
        {
            volatile char value = slot[20];
            (void)value;
        },
        "use-after-poison");
    // Taken again, the slot is writable.
    auto* again = static_cast<volatile char*>(store.take());
    EXPECT_EQ(again, slot);
    again[20] = 1;
    store.give(const_cast<char*>(again));
#endif
}
