// Scrolling a list by one row per frame: the scroll value moves, the rows are refilled and the draw pass runs.
// The rows are recycled, so the cost of a frame is the same for 100 items as for 10,000; the ratio of the
// large list to the small one shows that. A plain loop writing the same strings into ten slots is the floor.

#include "components/List.h"
#include "components/Style.h"
#include "platform/display/Lib.h"
#include "platform/display/Stage.h"
#include "support/RatioMain.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace components;

namespace {

void scrollList(benchmark::State& state, int count)
{
    static bool themed = false;
    if (!themed) {
        Style::setStyle("nord-dark");
        themed = true;
    }
    auto stage = platform::display::Stage::create(640, 384);
    auto root = platform::display::Lib::attachRoot(stage);
    auto items = std::make_shared<ItemList>();
    for (int i = 0; i < count; ++i) items->push_back("item " + std::to_string(i));
    auto list = List::create(root.get(), 0, 0, items, 200);
    Component::drawAll();
    const double maximum = list->scrollbar()->get_maximum();
    double value = 0;
    for (auto _ : state) {
        value = value + 1 > maximum ? 0 : value + 1;
        list->scrollbar()->set_value(value);
        list->fillItems();
        Component::drawAll();
    }
    state.counters["rows"] = list->itemHolder()->numChildren();
    root->removeChild(list);
    platform::display::Lib::setCurrent(nullptr);
}

void BM_ListScroll100(benchmark::State& state)
{
    state.SetLabel("100 items");
    scrollList(state, 100);
}
BENCHMARK(BM_ListScroll100);

void BM_ListScroll10000(benchmark::State& state)
{
    state.SetLabel("10,000 items");
    scrollList(state, 10000);
}
BENCHMARK(BM_ListScroll10000);

void BM_PlainTenSlots(benchmark::State& state)
{
    std::vector<std::string> items;
    for (int i = 0; i < 10000; ++i) items.push_back("item " + std::to_string(i));
    std::vector<std::string> slots(10);
    size_t offset = 0;
    for (auto _ : state) {
        offset = offset + 1 > items.size() - 10 ? 0 : offset + 1;
        for (size_t i = 0; i < slots.size(); ++i) slots[i] = items[offset + i];
        benchmark::DoNotOptimize(slots.data());
    }
}
BENCHMARK(BM_PlainTenSlots);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_ListScroll10000", "BM_ListScroll100"}, {"BM_ListScroll10000", "BM_PlainTenSlots"}})
