// Ring push/shift against std::deque, and Pool get/release against plain new/delete, on the same work.
// Compare the pairs' times: ours should be no slower.
#include "support/RatioMain.h"
#include "util/Pool.h"
#include "util/Ring.h"

#include <benchmark/benchmark.h>

#include <deque>

namespace {

// The queues only pass its address around; its size matters to the pool and new/delete pair.
struct Message {
    int f = 0;
    double payload[6] = {};
};

void BM_RingPushShift(benchmark::State& state)
{
    util::Ring<Message*> ring(3);
    Message m;
    for (auto _ : state) {
        for (int k = 0; k < 64; ++k) {
            ring.push(&m);
            ring.push(&m);
            benchmark::DoNotOptimize(ring.shift());
        }
        // Empties the ring so that each iteration starts from the same state, as clear() does for
        // the deque.
        ring.reset();
    }
}
BENCHMARK(BM_RingPushShift);

void BM_DequePushShift(benchmark::State& state)
{
    std::deque<Message*> deque;
    Message m;
    for (auto _ : state) {
        for (int k = 0; k < 64; ++k) {
            deque.push_back(&m);
            // Keeps at most 3 entries by dropping the oldest. Each round adds two and takes one,
            // so the sizes after rounds 1, 2 and 3 are 1, 2 and 2, and from the third round on one
            // entry is dropped per round.
            if (deque.size() > 3) deque.pop_front();
            deque.push_back(&m);
            if (deque.size() > 3) deque.pop_front();
            benchmark::DoNotOptimize(deque.front());
            deque.pop_front();
        }
        deque.clear();
    }
}
BENCHMARK(BM_DequePushShift);

void BM_PoolGetRelease(benchmark::State& state)
{
    util::Pool<Message*> pool([] { return new Message(); }, 10);
    for (auto _ : state) {
        for (int k = 0; k < 64; ++k) {
            Message* a = pool.getObject();
            Message* b = pool.getObject();
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
            // Both messages go back before the next round, so no more than two are out at once.
            pool.releaseObject(a);
            pool.releaseObject(b);
        }
    }
    // The factory made these with new and the pool lists them as raw pointers, so they are deleted
    // by hand.
    for (Message* m : pool.objects) delete m;
}
BENCHMARK(BM_PoolGetRelease);

void BM_NewDelete(benchmark::State& state)
{
    for (auto _ : state) {
        for (int k = 0; k < 64; ++k) {
            Message* a = new Message();
            Message* b = new Message();
            // Letting the pointers escape keeps the compiler from removing the new and delete
            // pairs altogether.
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
            delete a;
            delete b;
        }
    }
}
BENCHMARK(BM_NewDelete);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_RingPushShift", "BM_DequePushShift"}, {"BM_PoolGetRelease", "BM_NewDelete"}})
