#pragma once
// Slots of one size carved in order from large blocks. The images and animations of placed entities come from
// here: the frame tick walks thousands of them in the order they were made, and made among the other
// allocations of a clone (display lists, tile sets, map nodes) they would lie kilobytes apart, a cache and
// address-translation miss each. From one store, consecutive objects lie side by side.
//
// A freed slot is handed out again before a new one is carved (the last freed first). Blocks are kept for the
// run; the store of each size lives for the whole program, so objects freed during exit still find it. Under
// AddressSanitizer free and uncarved slots are poisoned, so a use after free is still reported.

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <sanitizer/asan_interface.h>
#include <vector>

namespace assets {

template <std::size_t Size, std::size_t Align> class SlotStore {
public:
    static SlotStore& instance()
    {
        // Never destroyed: static images may be released after every other static is gone.
        static SlotStore* store = new SlotStore();
        return *store;
    }

    void* take()
    {
        std::lock_guard lock(_mutex);
        if (_free) {
            Free* slot = _free;
            ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(Slot));
            _free = slot->next;
            return slot;
        }
        if (_carved == SLOTS) {
            _blocks.emplace_back(static_cast<Slot*>(::operator new[](sizeof(Slot) * SLOTS, std::align_val_t(ALIGN))));
            ASAN_POISON_MEMORY_REGION(_blocks.back().get(), sizeof(Slot) * SLOTS);
            _carved = 0;
        }
        Slot* slot = &_blocks.back()[_carved++];
        ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(Slot));
        return slot;
    }

    void give(void* pointer)
    {
        std::lock_guard lock(_mutex);
        _free = new (pointer) Free{_free};
        ASAN_POISON_MEMORY_REGION(pointer, sizeof(Slot));
    }

private:
    static constexpr std::size_t ALIGN = Align < alignof(void*) ? alignof(void*) : Align;
    struct alignas(ALIGN) Slot {
        std::byte bytes[Size < sizeof(void*) ? sizeof(void*) : Size];
    };
    struct Free {
        Free* next;
    };
    // About 64 KB a block.
    static constexpr std::size_t SLOTS = sizeof(Slot) >= 65536 ? 1 : 65536 / sizeof(Slot);
    struct Release {
        void operator()(Slot* block) const { ::operator delete[](block, std::align_val_t(ALIGN)); }
    };

    SlotStore() = default;

    std::mutex _mutex;
    std::vector<std::unique_ptr<Slot[], Release>> _blocks;
    std::size_t _carved = SLOTS;
    Free* _free = nullptr;
};

} // namespace assets
