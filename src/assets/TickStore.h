#pragma once
// Slots of one size carved in order from aligned blocks, each slot with a small record at the head of its block.
// Entity images come from here: the frame tick of thousands of entities reads each image's record only, and the
// records of images made one after another lie side by side, a few to a cache line, while the images themselves
// (display objects of several hundred bytes) stay out of the cache. A slot finds its record from its address
// alone: the block is aligned to its size, so masking the address gives the block, and the offset the slot.
// Slots and records are powers of two in size.
//
// A freed slot is handed out again before a new one is carved (the last freed first). Blocks are kept for the
// run; the store lives for the whole program. Under AddressSanitizer free and uncarved slots and their records
// are poisoned, so a use after free is still reported.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <sanitizer/asan_interface.h>
#include <vector>

namespace assets {

template <typename Record, std::size_t Size> class TickStore {
public:
    static constexpr std::size_t BLOCK = std::size_t(2) << 20;
    static constexpr std::size_t ALIGN = 64;
    // A power of two, so the tick finds a slot's record with shifts alone.
    static constexpr std::size_t SLOT = std::bit_ceil(Size);

    static TickStore& instance()
    {
        // Never destroyed: static images may be released after every other static is gone.
        static TickStore* store = new TickStore();
        return *store;
    }

    // The record of the slot holding `inSlot` (any address inside a slot this store handed out): the slot's
    // offset in its block scaled down by SLOT / sizeof(Record), both powers of two, so two shifts and a mask.
    static Record& recordOf(const void* inSlot)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(inSlot);
        const std::uintptr_t block = address & ~std::uintptr_t(BLOCK - 1);
        const std::uintptr_t slot = (address - block) / SLOT;
        return *reinterpret_cast<Record*>(block + slot * sizeof(Record));
    }

    void* take()
    {
        std::lock_guard lock(_mutex);
        std::byte* slot;
        if (_free) {
            Free* free = _free;
            ASAN_UNPOISON_MEMORY_REGION(free, SLOT);
            _free = free->next;
            slot = reinterpret_cast<std::byte*>(free);
        } else {
            if (_carved == COUNT) {
                _blocks.emplace_back(static_cast<std::byte*>(::operator new(BLOCK, std::align_val_t(BLOCK))));
                ASAN_POISON_MEMORY_REGION(_blocks.back().get(), BLOCK);
                _carved = FIRST;
            }
            slot = _blocks.back().get() + SLOT * _carved++;
            ASAN_UNPOISON_MEMORY_REGION(slot, SLOT);
        }
        Record* record = &recordOf(slot);
        ASAN_UNPOISON_MEMORY_REGION(record, sizeof(Record));
        new (record) Record();
        return slot;
    }

    void give(void* pointer)
    {
        std::lock_guard lock(_mutex);
        Record* record = &recordOf(pointer);
        record->~Record();
        ASAN_POISON_MEMORY_REGION(record, sizeof(Record));
        _free = new (pointer) Free{_free};
        ASAN_POISON_MEMORY_REGION(pointer, SLOT);
    }

private:
    // The records of all a block's slots lie at its head, where the first slots would be: those are never
    // handed out.
    static constexpr std::size_t FIRST = (BLOCK / SLOT * sizeof(Record) + SLOT - 1) / SLOT;
    static constexpr std::size_t COUNT = BLOCK / SLOT;
    static_assert(std::has_single_bit(sizeof(Record)) && sizeof(Record) < SLOT && FIRST < COUNT);
    static_assert(alignof(Record) <= ALIGN);

    struct Free {
        Free* next;
    };
    struct Release {
        void operator()(std::byte* block) const { ::operator delete(block, std::align_val_t(BLOCK)); }
    };

    TickStore() = default;

    std::mutex _mutex;
    std::vector<std::unique_ptr<std::byte[], Release>> _blocks;
    std::size_t _carved = COUNT;
    Free* _free = nullptr;
};

} // namespace assets
