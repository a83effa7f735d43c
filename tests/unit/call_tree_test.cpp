/*
 * Builds call trees from sampled method paths and checks the count, time and number of children at
 * the nodes. Paths run from the outermost method inward, and each sample adds one count and its
 * time delta to every node on its path. The tests cover growth, replacement of the root, own
 * times, recursion, copying and merging. The last one checks that a path with a foreign root ends
 * the process when it is added directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "agent_fixture.h"
#include "sampling/method_call_item.h"

using sim::methodId;

namespace {
const jmethodID P = methodId(1), Q = methodId(2), R = methodId(3), S = methodId(4), X = methodId(5);

// The root check has to come first: add on a tree with another root ends the process, while
// checkRootAndReplace lets the tree start over. An empty path leaves an empty tree empty.
void sample(TMethodCallItem& root, const std::vector<jmethodID>& path, int64_t delta) {
    root.checkRootAndReplace(path.begin(), path.end());
    root.add(path.begin(), path.end(), delta);
}

void expectNode(const TMethodCallItem& node, jmethodID method, int64_t count, int64_t time, size_t children) {
    EXPECT_EQ(node.m_Method, method);
    EXPECT_EQ(node.m_Bill.m_Count, count);
    EXPECT_EQ(node.m_Bill.m_Time, time);
    EXPECT_EQ(node.m_Children.size(), children);
}
}  // namespace

TEST(CallTree, PathsGrowTheTreeAndANewRootReplacesIt) {
    TMethodCallItem root;
    std::vector<jmethodID> empty;
    sample(root, empty, 5);
    EXPECT_TRUE(root.isEmpty());

    sample(root, {P, Q, R}, 2);
    ASSERT_FALSE(root.isEmpty());
    expectNode(root, P, 1, 2, 1);
    expectNode(root.m_Children[0], Q, 1, 2, 1);
    expectNode(root.m_Children[0].m_Children[0], R, 1, 2, 0);

    sample(root, {P, Q, S}, 3);
    expectNode(root, P, 2, 5, 1);
    const TMethodCallItem& q = root.m_Children[0];
    expectNode(q, Q, 2, 5, 2);
    expectNode(q.m_Children[0], R, 1, 2, 0);
    expectNode(q.m_Children[1], S, 1, 3, 0);

    // Own times are cached: 0 until cleared, then time minus the children's.
    EXPECT_EQ(root.getRealTime(), 0);
    root.clearRealTime();
    EXPECT_EQ(root.getRealTime(), 0);
    EXPECT_EQ(root.m_Children[0].getRealTime(), 0);
    EXPECT_EQ(root.m_Children[0].m_Children[0].getRealTime(), 2);
    EXPECT_EQ(root.m_Children[0].m_Children[1].getRealTime(), 3);

    // A path that ends at the root still counts there: 2 + 1 samples, time 5 + 1, with the child Q
    // left as it was.
    sample(root, {P}, 1);
    expectNode(root, P, 3, 6, 1);

    // Q starts again at one sample under X; nothing carries over from the Q below P.
    sample(root, {X, Q}, 4);
    expectNode(root, X, 1, 4, 1);
    expectNode(root.m_Children[0], Q, 1, 4, 0);
}

TEST(CallTree, RecursionGivesSeparateNodesAndCopiesAreDeep) {
    TMethodCallItem root;
    // Nodes stand for positions in the path, so the inner P gets its own count instead of a second
    // one at the root.
    sample(root, {P, Q, P}, 1);
    expectNode(root, P, 1, 1, 1);
    expectNode(root.m_Children[0].m_Children[0], P, 1, 1, 0);

    TMethodCallItem copy = root;
    sample(copy, {P, Q, P}, 1);
    EXPECT_EQ(root.m_Children[0].m_Children[0].m_Bill.m_Count, 1);
    EXPECT_EQ(copy.m_Children[0].m_Children[0].m_Bill.m_Count, 2);
}

// The children of `other` that this tree lacks move over after this tree's
// own; matched ones add up at every depth, their new children included.
TEST(CallTree, MergeAddsATreeOfTheSameRootPathByPath) {
    // The deltas are distinct powers of two, so a time tells which samples reached a node: Q's 25
    // is 1 + 8 + 16.
    TMethodCallItem into;
    sample(into, {P, Q, R}, 1);
    sample(into, {P, S}, 2);
    TMethodCallItem other;
    sample(other, {P, X}, 4);
    sample(other, {P, Q, R, S}, 8);
    sample(other, {P, Q, X}, 16);
    sample(other, {P, S}, 32);
    // Fills the root's cached own time, so that the merge has a stale value to clear.
    into.clearRealTime();
    into.getRealTime();

    into.merge(std::move(other));
    expectNode(into, P, 6, 63, 3);
    const TMethodCallItem& q = into.m_Children[0];
    expectNode(q, Q, 3, 25, 2);
    expectNode(q.m_Children[0], R, 2, 9, 1);
    expectNode(q.m_Children[0].m_Children[0], S, 1, 8, 0);
    expectNode(q.m_Children[1], X, 1, 16, 0);
    expectNode(into.m_Children[1], S, 2, 34, 0);
    expectNode(into.m_Children[2], X, 1, 4, 0);
    // The own time cached before is stale: merging clears it.
    EXPECT_EQ(into.getRealTime(), 0);
    EXPECT_EQ(q.m_Children[0].m_Bill.m_RealTime, -1);
}

using CallTreeDeathTest = AgentTest;

TEST_F(CallTreeDeathTest, PathThatDisagreesWithTheRootEndsTheProcess) {
    ASSERT_EQ(load("0"), JNI_OK);
    sim::ClassLoadEvent load(sim::objectId(1), "pkg.A", "A.java",
                             {{P, "p", "()V", 1, 2}, {X, "x", "(I)V", 1, 2}});
    vm().deliver(load.event());
    TMethodCallItem root;
    // Calls add without checkRootAndReplace, which would have replaced the tree and hidden the
    // mismatch.
    std::vector<jmethodID> first{P}, other{X};
    root.add(first.begin(), first.end(), 1);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            root.add(other.begin(), other.end(), 1);
        },
        ::testing::ExitedWithCode(1),
        ::testing::StrEq("m_Method: pkg.A.p(()V)\nmethod: pkg.A.x((I)V)\nCall trace bug.\n"));
}
