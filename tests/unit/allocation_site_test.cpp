// TAllocationSite alone: the counts of a merged tree add up at every node,
// and a copy is a tree of its own.
#include "heap/allocation_site.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "agent_fixture.h"

namespace {
// One block of the printed tree, read back.
struct TPrintedNode {
    long total = 0, totalBytes = 0, own = 0, ownBytes = 0;
    std::vector<TPrintedNode> callees;
};

TPrintedNode readBlock(std::istringstream& in) {
    TPrintedNode node;
    std::string line;
    std::getline(in, line);
    // The name may hold blanks; the four numbers are the last four fields.
    std::istringstream numbers(line.substr(line.find(' ')));
    numbers >> node.total >> node.totalBytes >> node.own >> node.ownBytes;
    std::getline(in, line);
    EXPECT_EQ(line, "+");
    while (in.peek() != '-' && in) node.callees.push_back(readBlock(in));
    std::getline(in, line);
    EXPECT_EQ(line, "-");
    return node;
}

// Checks the sums at every node; returns the number of nodes.
int checkSums(const TPrintedNode& node) {
    long count = node.own, bytes = node.ownBytes;
    int nodes = 1;
    for (const TPrintedNode& callee : node.callees) {
        count += callee.total;
        bytes += callee.totalBytes;
        nodes += checkSums(callee);
    }
    EXPECT_EQ(node.total, count);
    EXPECT_EQ(node.totalBytes, bytes);
    return nodes;
}

std::string printed(const TAllocationSite& root) {
    std::string text;
    root.print(text);
    return text;
}
}  // namespace

using AllocationSiteTest = AgentTest;

TEST_F(AllocationSiteTest, CountsAddUpAtEveryNodeOfALargeRandomTree) {
    std::mt19937 random(7);
    TAllocationSite root;
    const int kObjects = 20000;
    long allBytes = 0;
    for (int n = 0; n < kObjects; ++n) {
        JVMPI_CallFrame frames[10];
        int depth = 1 + static_cast<int>(random() % 10);
        for (int i = 0; i < depth; ++i) frames[i] = {static_cast<jint>(i), sim::methodId(1 + random() % 4)};
        int64_t size = 8 + random() % 1000;
        allBytes += size;
        root.add(frames, depth, size);
    }
    std::istringstream text(printed(root));
    TPrintedNode top = readBlock(text);
    EXPECT_EQ(text.peek(), EOF);
    EXPECT_EQ(top.total, kObjects);
    EXPECT_EQ(top.totalBytes, allBytes);
    EXPECT_EQ(top.own, 0);
    EXPECT_GT(checkSums(top), 1000);  // a tree with many branches
}

TEST_F(AllocationSiteTest, ACopyIsATreeOfItsOwn) {
    JVMPI_CallFrame frames[] = {{1, sim::methodId(1)}, {2, sim::methodId(2)}};
    TAllocationSite original;
    original.add(frames, 2, 16);
    std::string before = printed(original);
    TAllocationSite copy = original;
    copy.add(frames, 2, 8);
    copy.add(frames + 1, 1, 8);
    EXPECT_EQ(printed(original), before);
    EXPECT_EQ(copy.m_Callees.at(0).m_Callees.at(0).m_Own.count(), 2);
    EXPECT_EQ(copy.m_Callees.at(0).m_Own.count(), 1);
}
