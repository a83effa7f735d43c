// The cut's marker is a method no JVM knows. Nothing hands its ids to JVMTI
// (the class of a method, the object of an id, line tables), while the same
// calls with a JVM's ids do ask it; the agent is told the marker's class and
// names the frame as users read it; and the outermost frames of a stack
// deeper than its walks are asked of JVMTI only now and then, a failure
// included.
#include <gtest/gtest.h>
#include <jvmti.h>

#include <cstdarg>
#include <cstdlib>
#include <vector>

#include "agent_fixture.h"
#include "host_stand_in.h"
#include "jvmti/classes/marker_class.h"
#include "jvmti/event_control.h"
#include "jvmti/host_state.h"
#include "jvmti/objects/object_tags.h"
#include "jvmti/stacks/line_numbers.h"
#include "jvmti/stacks/stack_bottom.h"
#include "jvmti/stacks/walk_frames.h"
#include "jvmti/threads/thread_table.h"

namespace {
constexpr jint kLine = 7;

// What the fake JVMTI was asked. Slots it does not fill are null: a call
// of any other function would crash the test.
struct TAsked {
    std::vector<jmethodID> methods;  // line tables and declaring classes
    std::vector<jlong> tags;
    int stackTraces = 0;
    jvmtiError stackTraceAnswer = JVMTI_ERROR_NONE;
};
TAsked g_Asked;

jvmtiError JNICALL allocate(jvmtiEnv*, jlong size, unsigned char** memory) {
    *memory = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    return JVMTI_ERROR_NONE;
}

jvmtiError JNICALL deallocate(jvmtiEnv*, unsigned char* memory) {
    std::free(memory);
    return JVMTI_ERROR_NONE;
}

jvmtiError JNICALL lineTable(jvmtiEnv* env, jmethodID method, jint* count, jvmtiLineNumberEntry** rows) {
    g_Asked.methods.push_back(method);
    allocate(env, sizeof(jvmtiLineNumberEntry), reinterpret_cast<unsigned char**>(rows));
    (*rows)[0] = jvmtiLineNumberEntry{0, kLine};
    *count = 1;
    return JVMTI_ERROR_NONE;
}

jvmtiError JNICALL declaringClass(jvmtiEnv*, jmethodID method, jclass*) {
    g_Asked.methods.push_back(method);
    return JVMTI_ERROR_INVALID_METHODID;
}

jvmtiError JNICALL objectsWithTags(jvmtiEnv*, jint tagCount, const jlong* tags, jint* count, jobject**,
                                   jlong**) {
    for (jint i = 0; i < tagCount; ++i) g_Asked.tags.push_back(tags[i]);
    *count = 0;
    return JVMTI_ERROR_NONE;
}

// The outermost frames only: as many as asked for, from below the bottom.
jvmtiError JNICALL stackTrace(jvmtiEnv*, jthread, jint start, jint most, jvmtiFrameInfo* frames,
                              jint* count) {
    ++g_Asked.stackTraces;
    if (g_Asked.stackTraceAnswer != JVMTI_ERROR_NONE) return g_Asked.stackTraceAnswer;
    if (start != -most) return JVMTI_ERROR_ILLEGAL_ARGUMENT;
    for (jint i = 0; i < most; ++i)
        frames[i] = jvmtiFrameInfo{reinterpret_cast<jmethodID>(0xB0000 + 16 * static_cast<uintptr_t>(i)), i};
    *count = most;
    return JVMTI_ERROR_NONE;
}

jvmtiError JNICALL eventMode(jvmtiEnv*, jvmtiEventMode, jvmtiEvent, jthread, ...) {
    return JVMTI_ERROR_NONE;
}

sim::SimJvm* g_Sim = nullptr;
void JNICALL forwardToAgent(JVMPI_Event* event) {
    g_Sim->deliver(event);
}

class HostCutMarkerTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        g_Sim = &startVm();
        m_Host.table.Allocate = allocate;
        m_Host.table.Deallocate = deallocate;
        m_Host.table.GetLineNumberTable = lineTable;
        m_Host.table.GetMethodDeclaringClass = declaringClass;
        m_Host.table.GetObjectsWithTags = objectsWithTags;
        m_Host.table.GetStackTrace = stackTrace;
        m_Host.table.SetEventNotificationMode = eventMode;
        m_PreviousNotify = g_HostInterface.NotifyEvent;
        // The host's calling thread is the sim's main.
        m_Host.install(vm().vm());
        g_Asked = TAsked{};
    }
    void TearDown() override {
        m_Host.restore();
        g_HostInterface.NotifyEvent = m_PreviousNotify;
        AgentTest::TearDown();
    }

    // A thread the host knows, for its stack's bottom; forgotten at the end.
    JNIEnv* knownThread(const char* name) { return m_Host.knownThread(vm().newThread(name)); }

private:
    THostStandIn m_Host;
    void(JNICALL* m_PreviousNotify)(JVMPI_Event*) = nullptr;
};

jmethodID methodAt(uintptr_t address) {
    return reinterpret_cast<jmethodID>(address);
}
}  // namespace

TEST_F(HostCutMarkerTest, NeitherTheClassOfTheMarkerNorTheObjectOfItsClassIsAskedOfJvmti) {
    jmethodID method = methodAt(0xA1000);
    EXPECT_EQ(nullptr, hostGetMethodClass(method));
    EXPECT_EQ(cutMarkerClassId(), hostGetMethodClass(cutMarkerMethod()));
    EXPECT_EQ(std::vector<jmethodID>{method}, g_Asked.methods) << "only the JVM's method is asked about";

    jobjectID classId = reinterpret_cast<jobjectID>(uintptr_t{0x40});
    EXPECT_EQ(nullptr, hostObjectIdToObject(classId));
    EXPECT_EQ(nullptr, hostObjectIdToObject(cutMarkerClassId()));
    EXPECT_EQ(std::vector<jlong>{0x40}, g_Asked.tags) << "only the JVM's tag is asked about";
}

TEST_F(HostCutMarkerTest, EveryFrameButTheMarkerHasItsLineMapped) {
    // Ids no other test maps: the line tables are kept for the whole run.
    jmethodID inner = methodAt(0xA2000), outer = methodAt(0xA2010);
    JVMPI_CallFrame frames[] = {
        {3, inner}, {3, inner}, {kNoLineNumber, cutMarkerMethod()}, {5, outer}, {kNativeLineNumber, outer}};
    mapWalkLines(frames, 5);
    std::vector<jint> lines;
    for (const JVMPI_CallFrame& frame : frames) lines.push_back(frame.lineno);
    EXPECT_EQ((std::vector<jint>{kLine, kLine, kNoLineNumber, kLine, kNativeLineNumber}), lines);
    EXPECT_EQ((std::vector<jmethodID>{inner, outer}), g_Asked.methods);
}

TEST_F(HostCutMarkerTest, TheAgentIsToldTheMarkersClassAndNamesItsFrame) {
    loadAndInit("0,10,0");
    ASSERT_EQ(JVMPI_SUCCESS, hostEnableEvent(JVMPI_EVENT_CLASS_LOAD, nullptr));
    g_HostInterface.NotifyEvent = forwardToAgent;
    announceCutMarker(mainEnv());
    hostDisableEvent(JVMPI_EVENT_CLASS_LOAD, nullptr);
    EXPECT_EQ("(deep stack).frames left out()", registry().getMethodName(cutMarkerMethod()));
    EXPECT_TRUE(registry().hasClass(cutMarkerMethod()));
}

TEST_F(HostCutMarkerTest, TheBottomOfADeepStackIsAskedOfJvmtiOnlyNowAndThen) {
    JNIEnv* deep = knownThread("deep");
    TStackBottom bottom;
    ASSERT_TRUE(stackBottomOf(deep, &bottom));
    EXPECT_EQ(1, g_Asked.stackTraces);
    ASSERT_EQ(kKeptOutermostFrames, bottom.count);
    EXPECT_EQ(methodAt(0xB0000), bottom.frames[0].method_id);
    EXPECT_EQ(kKeptOutermostFrames - 1, bottom.frames[kKeptOutermostFrames - 1].lineno)
        << "its bytecode index";
    for (uint32_t use = 0; use < kStackBottomUses; ++use) ASSERT_TRUE(stackBottomOf(deep, &bottom));
    EXPECT_EQ(1, g_Asked.stackTraces) << "the noted bottom serves its uses";
    ASSERT_TRUE(stackBottomOf(deep, &bottom));
    EXPECT_EQ(2, g_Asked.stackTraces) << "then it is taken from the bottom again";

    // A whole walk that reached the bottom gives it with no question asked.
    std::vector<JVMPI_CallFrame> walk;
    for (jint i = 0; i < 1500; ++i) walk.push_back({i, methodAt(0xC0000 + 16 * static_cast<uintptr_t>(i))});
    noteStackBottom(deep, walk.data(), 1500);
    ASSERT_TRUE(stackBottomOf(deep, &bottom));
    EXPECT_EQ(2, g_Asked.stackTraces);
    EXPECT_EQ(walk[1500 - kKeptOutermostFrames].method_id, bottom.frames[0].method_id);
    EXPECT_EQ(walk[1499].method_id, bottom.frames[kKeptOutermostFrames - 1].method_id);

    // A bottom JVMTI will not give is not asked for again at every trace.
    JNIEnv* failing = knownThread("failing");
    g_Asked.stackTraceAnswer = JVMTI_ERROR_THREAD_NOT_ALIVE;
    for (uint32_t use = 0; use <= kStackBottomUses; ++use) EXPECT_FALSE(stackBottomOf(failing, &bottom));
    EXPECT_EQ(3, g_Asked.stackTraces);
    EXPECT_FALSE(stackBottomOf(vm().newThread("unknown"), &bottom)) << "a thread the host does not know";
    EXPECT_EQ(3, g_Asked.stackTraces);
}
