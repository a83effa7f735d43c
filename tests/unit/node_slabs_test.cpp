// The table's node slabs: blocks of a size reused once given back, sizes kept
// apart, and only the slabs of a size with no block in use unmapped.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "heap/node_slabs.h"

namespace {
// Sizes the live-object table never asks for, so that other tests' tables
// do not share their slabs.
constexpr size_t kSmall = 40;
constexpr size_t kOdd = 3001;
constexpr size_t kHuge = (size_t{3} << 20) + 8;  // beyond one slab

size_t mapped() {
    return nodeSlabCounts().bytesMapped;
}
}  // namespace

TEST(NodeSlabsTest, ABlockGivenBackIsTakenAgainAndSizesDoNotOverlap) {
    void* first = takeNodeBlock(kOdd);
    void* small = takeNodeBlock(kSmall);
    std::memset(small, 0xcd, kSmall);
    std::memset(first, 0xab, kOdd);
    EXPECT_EQ(static_cast<unsigned char*>(small)[0], 0xcd);  // not inside the odd one
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % alignof(std::max_align_t), 0u);
    void* second = takeNodeBlock(kOdd);
    EXPECT_GE(static_cast<char*>(second) - static_cast<char*>(first), static_cast<ptrdiff_t>(kOdd));
    giveNodeBlock(first, kOdd);
    EXPECT_EQ(takeNodeBlock(kOdd), first);
    for (void* block : {first, second}) giveNodeBlock(block, kOdd);
    giveNodeBlock(small, kSmall);
    unmapIdleNodeSlabs();
}

TEST(NodeSlabsTest, OnlyTheSlabsOfASizeWithNothingInUseAreUnmapped) {
    unmapIdleNodeSlabs();
    size_t before = mapped();
    std::vector<void*> odd;
    for (int i = 0; i < 1000; ++i) odd.push_back(takeNodeBlock(kOdd));  // several slabs
    void* small = takeNodeBlock(kSmall);
    void* huge = takeNodeBlock(kHuge);
    std::memset(huge, 1, kHuge);
    size_t full = mapped();
    EXPECT_GE(full - before, 1000 * kOdd + kHuge);
    EXPECT_GE(nodeSlabCounts().blocksInUse, 1002u);
    for (void* block : odd) giveNodeBlock(block, kOdd);
    giveNodeBlock(huge, kHuge);
    unmapIdleNodeSlabs();
    // The one small block in use keeps its slab; the rest is gone.
    EXPECT_LT(mapped() - before, size_t{2} << 20);
    EXPECT_GT(mapped(), before);
    giveNodeBlock(small, kSmall);
    unmapIdleNodeSlabs();
    EXPECT_EQ(mapped(), before);
}
