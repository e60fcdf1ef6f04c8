// quarvel: compiled alone
// An unchanged update of the spatial hash allocates nothing: counted through the global allocation functions,
// replaced for this program only (a program that loads the GL driver must keep the sanitizer's own).

#include "render/LevelFixtures.h"
#include "render/SceneGraph.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

// The replacements pair malloc with free; the compiler cannot see that they are one family.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

TEST(SceneGraphUpdate, UnchangedUpdateAllocatesNothing)
{
    // Under a cell, and wider than a cell (which takes the repeated-key set).
    leveltest::FixtureClass smallClass(1, leveltest::solidImage(32, 32, 0xFF0000FF));
    leveltest::FixtureClass wideClass(2, leveltest::solidImage(300, 40, 0xFF0000FF));
    leveltest::FixtureEntity small(1, &smallClass, 100, 10);
    leveltest::FixtureEntity wide(2, &wideClass, 10, 10);
    render::SceneGraph graph;
    graph.insert(small, 1);
    graph.insert(wide, 1);
    graph.update(small, 1);
    graph.update(wide, 1);
    const long before = allocations.load();
    for (int i = 0; i < 100; ++i) {
        graph.update(small, 1);
        graph.update(wide, 1);
    }
    EXPECT_EQ(allocations.load(), before);
    EXPECT_EQ(small.bucketCount, 2);
    EXPECT_EQ(wide.bucketCount, 3);
}

} // namespace
