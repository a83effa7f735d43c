// The step back from a frame the walker cannot place (a stub), on a
// hand-made stack: the caller is found by the frame pointer the stub pushed
// or by the return address on top, the deeper walk is kept, and nothing
// outside the stack's bounds is read or stepped to.
#include <gtest/gtest.h>
#include <ucontext.h>

#include <cstdint>
#include <map>
#include <vector>

#include "jvmti/stacks/stepping_walk.h"

#if defined(__x86_64__)
namespace {
// The walker of this test: a walk from one of these pcs has that many
// frames; from any other pc it fails as from a stub.
std::map<uintptr_t, jint> g_FramesFrom;
std::vector<uintptr_t> g_WalkedFrom;

void fakeWalker(JVMPI_CallTrace* trace, jint, void* ucontext) {
    auto pc = static_cast<uintptr_t>(static_cast<ucontext_t*>(ucontext)->uc_mcontext.gregs[REG_RIP]);
    g_WalkedFrom.push_back(pc);
    auto found = g_FramesFrom.find(pc);
    trace->num_frames = found == g_FramesFrom.end() ? kWalkUnknownJavaFrame : found->second;
}

constexpr uintptr_t kStubPc = 0x7000, kCaller = 0x7100, kCallersCaller = 0x7200;

class SteppingWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_FramesFrom.clear();
        g_WalkedFrom.clear();
        m_Stack.assign(64, 0);
        m_Bounds = {address(0), address(64)};
    }
    uintptr_t address(size_t slot) { return reinterpret_cast<uintptr_t>(m_Stack.data() + slot); }
    ucontext_t context(uintptr_t pc, size_t spSlot, uintptr_t fp) {
        ucontext_t context{};
        context.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(pc);
        context.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(address(spSlot));
        context.uc_mcontext.gregs[REG_RBP] = static_cast<greg_t>(fp);
        return context;
    }
    jint walk(ucontext_t* context, bool* stepped) {
        JVMPI_CallFrame frames[8];
        JVMPI_CallTrace trace{nullptr, 0, frames};
        *stepped = walkSteppingBack(fakeWalker, &trace, 8, context, m_Bounds);
        return trace.num_frames;
    }

    std::vector<uintptr_t> m_Stack;
    TStackBounds m_Bounds;
};
}  // namespace

// The stub pushed the caller's frame pointer: stepping by it finds the
// caller, while the word on top of the stack is a saved register.
TEST_F(SteppingWalkTest, AStubWithAFrameIsLeftByItsFramePointer) {
    m_Stack[4] = address(20);  // the caller's frame pointer, saved
    m_Stack[5] = kCaller;      // the return address into the caller
    m_Stack[0] = 0x1234;       // a register the stub saved
    g_FramesFrom = {{kCaller, 3}};
    ucontext_t at = context(kStubPc, 0, address(4));
    bool stepped = false;
    EXPECT_EQ(walk(&at, &stepped), 3);
    EXPECT_TRUE(stepped);
}

// A leaf stub pushed nothing: its return address is on top, and the frame
// pointer is still the caller's, whose own caller it would step to.
TEST_F(SteppingWalkTest, ALeafStubIsLeftByItsReturnAddressAndTheDeeperWalkIsKept) {
    m_Stack[0] = kCaller;
    m_Stack[10] = address(30);
    m_Stack[11] = kCallersCaller;
    g_FramesFrom = {{kCaller, 3}, {kCallersCaller, 2}};
    ucontext_t at = context(kStubPc, 0, address(10));
    bool stepped = false;
    EXPECT_EQ(walk(&at, &stepped), 3);
    EXPECT_TRUE(stepped);
}

TEST_F(SteppingWalkTest, NothingOutsideTheStackIsReadOrWalkedFrom) {
    uintptr_t outside = address(64) + 4096;
    ucontext_t at = context(kStubPc, 0, outside);
    m_Stack[0] = kCaller;
    g_FramesFrom = {{kCaller, 2}};
    bool stepped = false;
    EXPECT_EQ(walk(&at, &stepped), 2);
    EXPECT_EQ(g_WalkedFrom, (std::vector<uintptr_t>{kStubPc, kCaller}));  // the frame pointer was not followed
    m_Bounds = TStackBounds{};  // bounds not known: no step at all
    g_WalkedFrom.clear();
    EXPECT_EQ(walk(&at, &stepped), kWalkUnknownJavaFrame);
    EXPECT_FALSE(stepped);
    EXPECT_EQ(g_WalkedFrom, (std::vector<uintptr_t>{kStubPc}));
}

TEST_F(SteppingWalkTest, AWalkThatWorksOrFailsForAnotherReasonIsNotStepped) {
    g_FramesFrom = {{kStubPc, 4}};
    ucontext_t at = context(kStubPc, 0, address(4));
    bool stepped = true;
    EXPECT_EQ(walk(&at, &stepped), 4);
    EXPECT_FALSE(stepped);
    // Stepping finds nothing better: the first failure stands.
    g_FramesFrom.clear();
    m_Stack[0] = 0x55;
    EXPECT_EQ(walk(&at, &stepped), kWalkUnknownJavaFrame);
    EXPECT_FALSE(stepped);
}
#endif
