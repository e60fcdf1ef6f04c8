// The tick store finds each slot's record from any address inside the slot, across blocks; records start fresh
// and lie side by side in the order slots are carved; freed slots and their records are poisoned under
// AddressSanitizer.
#include "assets/TickStore.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TICK_STORE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TICK_STORE_TEST_ASAN 1
#endif
#endif

namespace {

struct Record {
    int value = 0;
    int other = 0;
};
using Store = assets::TickStore<Record, 1000>;

TEST(TickStoreTest, EverySlotHasItsOwnRecordAcrossBlocks)
{
    auto& store = Store::instance();
    // More slots than two blocks hold.
    const size_t count = 2 * Store::BLOCK / Store::SLOT + 10;
    std::vector<char*> slots;
    std::set<Record*> records;
    for (size_t i = 0; i < count; ++i) {
        auto* slot = static_cast<char*>(store.take());
        Record& record = Store::recordOf(slot);
        EXPECT_EQ(record.value, 0) << "fresh record";
        EXPECT_EQ(&Store::recordOf(slot + Store::SLOT - 1), &record) << "the last byte of the slot";
        EXPECT_EQ(&Store::recordOf(slot + 500), &record);
        record.value = int(i) + 1;
        records.insert(&record);
        slots.push_back(slot);
    }
    EXPECT_EQ(records.size(), count);
    // Within a block the records of slots carved one after another are neighbours, and no record overlaps a slot.
    EXPECT_EQ(&Store::recordOf(slots[1]), &Store::recordOf(slots[0]) + 1);
    for (size_t i = 0; i < count; ++i) {
        auto* record = reinterpret_cast<char*>(&Store::recordOf(slots[i]));
        for (char* slot : {slots[i], slots[i == 0 ? 1 : i - 1]})
            EXPECT_TRUE(record + sizeof(Record) <= slot || record >= slot + Store::SLOT);
        EXPECT_EQ(Store::recordOf(slots[i]).value, int(i) + 1) << "no record was overwritten";
    }
    // Freed, the last slot is handed out again first, with a fresh record.
    store.give(slots.back());
    EXPECT_EQ(store.take(), slots.back());
    EXPECT_EQ(Store::recordOf(slots.back()).value, 0);
    for (char* slot : slots) store.give(slot);
}

TEST(TickStoreDeathTest, AReadOfAFreedRecordIsReportedUnderTheSanitizer)
{
#ifndef TICK_STORE_TEST_ASAN
    GTEST_SKIP() << "only AddressSanitizer sees freed slots";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto& store = Store::instance();
    void* slot = store.take();
    volatile int* value = &Store::recordOf(slot).value;
    *value = 7;
    store.give(slot);
    EXPECT_DEATH(
        {
            volatile int read = *value;
            (void)read;
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            volatile char read = static_cast<volatile char*>(slot)[20];
            (void)read;
        },
        "use-after-poison");
    void* again = store.take();
    EXPECT_EQ(again, slot);
    EXPECT_EQ(Store::recordOf(again).value, 0) << "taken again: writable and fresh";
    store.give(again);
#endif
}

} // namespace
