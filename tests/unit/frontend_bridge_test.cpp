// The front-end bridge through the simulated JVM: what the JVM loads, how
// often the front end is looked for and called, and that no Java exception
// of ours is left pending.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "agent/globals.h"
#include "agent_fixture.h"
#include "heap_scenario.h"

using ::testing::ElementsAreArray;

namespace {
const char kTrace[] = "qelt/trace/Trace";
const char kInstrument[] = "instrumentClass";
const char kInstrumentDescriptor[] = "([B)[B";
// The agent looks the method up by exactly this spelling, so correcting it here alone would make
// the front end look incomplete.
const char kForceWrite[] = "forceWriteStatistictToFrontEnd";
const char kForceWriteDescriptor[] = "()V";

using TBody = std::function<jobject(JNIEnv*, const std::vector<jobject>&)>;

// Not a real class file, just bytes that count up from the seed and wrap at 256: length 100 with
// seed 200 gives 200 to 255 and then 0 to 43. Different seeds make the buffers distinguishable.
std::vector<unsigned char> classFile(size_t length, unsigned char seed) {
    std::vector<unsigned char> bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(seed + i);
    return bytes;
}

bool passedUnchanged(const sim::ClassLoadHookEvent& hook) {
    const auto& data = hook.event.u.class_load_hook;
    // Compares the pointers, not the contents: a copy with equal bytes would count as a
    // replacement.
    return data.new_class_data == data.class_data && data.new_class_data_len == data.class_data_len;
}

std::vector<unsigned char> loadedBytes(const sim::ClassLoadHookEvent& hook) {
    const auto& data = hook.event.u.class_load_hook;
    return std::vector<unsigned char>(data.new_class_data, data.new_class_data + data.new_class_data_len);
}

// Serves as the body of the void flush, and also as an instrumentClass that declines by returning
// null.
jobject nothing(JNIEnv*, const std::vector<jobject>&) {
    return nullptr;
}
}  // namespace

class FrontEndBridgeTest : public AgentTest {
protected:
    // Both stay null until defineFrontEnd adds the method, so a test may read the call count only
    // of a method it has defined.
    sim::StaticMethod* m_Instrument = nullptr;
    sim::StaticMethod* m_ForceWrite = nullptr;

    // The front end, with the methods it is given.
    void defineFrontEnd(TBody instrument, TBody forceWrite) {
        sim::Class& trace = vm().defineClass(kTrace);
        // An empty body leaves the method out of the class, which makes the agent's lookup of it
        // fail.
        if (instrument) m_Instrument = &trace.addStatic(kInstrument, kInstrumentDescriptor, instrument);
        if (forceWrite) m_ForceWrite = &trace.addStatic(kForceWrite, kForceWriteDescriptor, forceWrite);
    }

    // A complete front end whose instrumentClass answers with `instrument`.
    void defineFrontEnd(TBody instrument) { defineFrontEnd(std::move(instrument), nothing); }

    jobject returnBytes(const std::vector<unsigned char>& bytes) {
        return vm().newByteArray(std::vector<jbyte>(bytes.begin(), bytes.end()));
    }

    void raise(JNIEnv* env, const char* className) {
        // Leaves the exception pending in the simulated environment, as a Java method that threw
        // would. The body goes on running and still has to return something.
        reinterpret_cast<sim::Env*>(env)->pendingException = vm().newThrowable(className);
    }

    void loadClass(sim::ClassLoadHookEvent& hook) { vm().deliver(&hook.event); }

    bool pendingException() { return mainEnv()->ExceptionCheck(); }
};

TEST_F(FrontEndBridgeTest, ClassesBeforeInitDonePassWithoutLookingForTheFrontEnd) {
    ASSERT_EQ(load("1"), JNI_OK);
    defineFrontEnd([&](JNIEnv*, const std::vector<jobject>&) { return returnBytes({1, 2, 3}); });
    sim::ClassLoadHookEvent hook(classFile(80, 0));
    loadClass(hook);
    EXPECT_TRUE(passedUnchanged(hook));
    // The front end is defined here, so its absence cannot be the reason for the untouched class:
    // before init done the hook does not even search.
    EXPECT_EQ(vm().findClassCalls(), 0);
    EXPECT_EQ(m_Instrument->calls, 0);
}

TEST_F(FrontEndBridgeTest, AbsentFrontEndIsLookedForOnEveryHookAndAtShutDown) {
    loadAndInit("1");
    for (int i = 0; i < 3; ++i) {
        sim::ClassLoadHookEvent hook(classFile(20, static_cast<unsigned char>(i)));
        loadClass(hook);
        EXPECT_TRUE(passedUnchanged(hook));
        EXPECT_FALSE(pendingException()) << "NoClassDefFoundError left pending";
    }
    vm().deliver(JVMPI_EVENT_JVM_SHUT_DOWN);
    // Three hooks and the shut-down make four searches. A class that was not found is not
    // remembered, so a front end that appears later can still be picked up.
    EXPECT_THAT(vm().findClassNames(), ElementsAreArray({kTrace, kTrace, kTrace, kTrace}));
    EXPECT_FALSE(pendingException());
    EXPECT_TRUE(heap::heapEventsPass(vm(), mainEnv()));
}

TEST_F(FrontEndBridgeTest, ReturnedBytesReplaceTheClassInMemoryFromMallocF) {
    loadAndInit("1");
    std::vector<unsigned char> original = classFile(80, 7);
    std::vector<unsigned char> replacement;
    std::vector<jbyte> received;
    // The body refers to the replacement by reference, so each round of the loop below changes
    // what the front end answers.
    defineFrontEnd([&](JNIEnv*, const std::vector<jobject>& args) {
        received = sim::SimJvm::bytesOf(static_cast<jbyteArray>(args.at(0)));
        return returnBytes(replacement);
    });
    // An empty answer is a class file of length 0; the JVM decides about it.
    for (size_t length : {100, 0}) {
        SCOPED_TRACE(length);
        replacement = classFile(length, 200);
        sim::ClassLoadHookEvent hook(original);
        loadClass(hook);
        EXPECT_THAT(received, ElementsAreArray(original.begin(), original.end()));
        EXPECT_NE(hook.event.u.class_load_hook.new_class_data, hook.bytes.data());
        // The JVM frees the replaced class data itself, so the agent must allocate it with the
        // JVM's own malloc_f.
        EXPECT_TRUE(vm().fromMallocF(hook.event.u.class_load_hook.new_class_data));
        EXPECT_EQ(hook.event.u.class_load_hook.new_class_data_len, static_cast<jint>(length));
        EXPECT_EQ(loadedBytes(hook), replacement);
    }
    // The second class load uses the lookup of the first one, and the class is held by a single
    // global reference.
    EXPECT_EQ(vm().findClassCalls(), 1);
    EXPECT_EQ(vm().globalRefs(), 1);
}

TEST_F(FrontEndBridgeTest, ClassLoadsUnchangedWhenTheFrontEndGivesNothingUsable) {
    loadAndInit("1");
    enum class Answer { Bytes, Null, Throws };
    Answer answer = Answer::Bytes;
    defineFrontEnd([&](JNIEnv* env, const std::vector<jobject>&) -> jobject {
        if (answer == Answer::Null) return nullptr;
        // Whatever a call that threw leaves behind is not loaded.
        if (answer == Answer::Throws) raise(env, "java/lang/IllegalStateException");
        return returnBytes({9, 9, 9});
    });
    struct Case {
        const char* what;
        Answer answer;
        bool failNewByteArray;
        bool failMallocF;
        // Zero where the class cannot be passed to Java at all, since the front end is then not
        // called.
        int instrumentCalls;
    };
    const Case cases[] = {
        {"instrumentClass returns null", Answer::Null, false, false, 1},
        {"instrumentClass throws", Answer::Throws, false, false, 1},
        {"no Java array for the class", Answer::Bytes, true, false, 0},
        {"malloc_f gives no memory", Answer::Bytes, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer = c.answer;
        // Both switches are set in every row, which also turns off the failure of the row before.
        vm().failNewByteArray(c.failNewByteArray);
        vm().failMallocF(c.failMallocF);
        // The rows share one front end, so each looks only at the calls it added itself.
        int callsBefore = m_Instrument->calls;
        sim::ClassLoadHookEvent hook(classFile(30, 1));
        loadClass(hook);
        EXPECT_TRUE(passedUnchanged(hook));
        EXPECT_EQ(m_Instrument->calls - callsBefore, c.instrumentCalls);
        EXPECT_FALSE(pendingException());
        // A guard left taken would let every later class pass without being instrumented, and
        // nothing would report it.
        EXPECT_EQ(hookMe, 0) << "the guard was not released";
    }
}

TEST_F(FrontEndBridgeTest, ClassesLoadedWhileTheFrontEndRunsPassThrough) {
    loadAndInit("1");
    sim::ClassLoadHookEvent sameThread(classFile(10, 1));
    sim::ClassLoadHookEvent otherThread(classFile(10, 2));
    defineFrontEnd([&](JNIEnv*, const std::vector<jobject>&) {
        loadClass(sameThread);
        // The front end waits for this thread while the guard is taken, so a hook that blocked on
        // the guard instead of passing the class through would deadlock here.
        std::thread loader([&] {
            vm().attachCurrentThread("loader");
            loadClass(otherThread);
        });
        loader.join();
        return returnBytes({4, 5, 6});
    });
    sim::ClassLoadHookEvent outer(classFile(10, 3));
    loadClass(outer);
    EXPECT_EQ(loadedBytes(outer), std::vector<unsigned char>({4, 5, 6}));
    EXPECT_TRUE(passedUnchanged(sameThread));
    EXPECT_TRUE(passedUnchanged(otherThread));
    // Three classes were loaded, but only the outer one reached the front end.
    EXPECT_EQ(m_Instrument->calls, 1);

    // The guard is free again once the front end has returned.
    sim::ClassLoadHookEvent later(classFile(10, 4));
    loadClass(later);
    EXPECT_FALSE(passedUnchanged(later));
    EXPECT_EQ(m_Instrument->calls, 2);  // the nested loads of this call passed again
}

TEST_F(FrontEndBridgeTest, FrontEndWithoutInstrumentClassIsNeverLookedUpAgain) {
    loadAndInit("1");
    defineFrontEnd(nullptr, nothing);
    for (int i = 0; i < 2; ++i) {
        sim::ClassLoadHookEvent hook(classFile(10, 0));
        loadClass(hook);
        EXPECT_TRUE(passedUnchanged(hook));
        EXPECT_FALSE(pendingException()) << "NoSuchMethodError left pending";
    }
    vm().deliver(JVMPI_EVENT_JVM_SHUT_DOWN);
    // Unlike an absent class, a front end without instrumentClass is remembered as unusable: two
    // hooks and the shut-down share one search.
    EXPECT_EQ(vm().findClassCalls(), 1);
    // The flush method exists here but is not called, because the failed lookup rules out the
    // front end as a whole, and so the heap gates stay open too.
    EXPECT_EQ(m_ForceWrite->calls, 0);
    EXPECT_TRUE(heap::heapEventsPass(vm(), mainEnv()));
}

TEST_F(FrontEndBridgeTest, FrontEndWithoutFlushPassesOnlyTheClassOfItsLookup) {
    loadAndInit("1");
    defineFrontEnd([&](JNIEnv*, const std::vector<jobject>&) { return returnBytes({1}); }, nullptr);
    sim::ClassLoadHookEvent first(classFile(10, 0));
    loadClass(first);
    // The lookup happens during this hook and fails on the missing flush method, so this class
    // passes. instrumentClass was found, though, and the next classes are given to it.
    EXPECT_TRUE(passedUnchanged(first));
    EXPECT_FALSE(pendingException());
    for (int i = 0; i < 2; ++i) {
        sim::ClassLoadHookEvent later(classFile(10, 0));
        loadClass(later);
        EXPECT_EQ(loadedBytes(later), std::vector<unsigned char>({1}));
    }
    EXPECT_EQ(m_Instrument->calls, 2);
    vm().deliver(JVMPI_EVENT_JVM_SHUT_DOWN);
    // With no flush method to call, the shut-down leaves the heap events open.
    EXPECT_TRUE(heap::heapEventsPass(vm(), mainEnv()));
    EXPECT_EQ(vm().findClassCalls(), 1);
}

TEST_F(FrontEndBridgeTest, ShutDownFlushesOnceThenNothingIsInstrumented) {
    loadAndInit("1");
    // Found at shut-down: no hook has looked for it before. Its flush throws.
    defineFrontEnd([&](JNIEnv*, const std::vector<jobject>&) { return returnBytes({1}); },
                   [&](JNIEnv* env, const std::vector<jobject>&) -> jobject {
                       raise(env, "java/io/IOException");
                       return nullptr;
                   });
    vm().deliver(JVMPI_EVENT_JVM_SHUT_DOWN);
    EXPECT_FALSE(pendingException());
    // The first flush threw, yet it counts as done: a second shut-down does not try again.
    vm().deliver(JVMPI_EVENT_JVM_SHUT_DOWN);
    EXPECT_EQ(m_ForceWrite->calls, 1);
    // The flush closes the gates of OBJECT_ALLOC, OBJECT_FREE, OBJECT_MOVE,
    // the monitor events and the hook.
    EXPECT_FALSE(heap::heapEventsPass(vm(), mainEnv()));
    sim::ClassLoadHookEvent hook(classFile(10, 0));
    loadClass(hook);
    EXPECT_TRUE(passedUnchanged(hook));
    // The front end has an instrumentClass that would answer, so it is the closed gate that keeps
    // the hook from calling it.
    EXPECT_EQ(m_Instrument->calls, 0);
}

TEST_F(FrontEndBridgeTest, ShutDownBeforeInitDoneCallsNothing) {
    ASSERT_EQ(load("1"), JNI_OK);
    defineFrontEnd(nothing);
    vm().deliver(JVMPI_EVENT_JVM_SHUT_DOWN);
    EXPECT_EQ(m_ForceWrite->calls, 0);
    // The shut-down does search for the front end, unlike a hook at this stage, but it does not
    // flush before init done.
    EXPECT_EQ(vm().findClassCalls(), 1);
}

TEST_F(FrontEndBridgeTest, CurrentThreadTimeIsCpuMicrosecondsForKindOneOnly) {
    startVm();
    // In nanoseconds: 2500999 / 1000 gives 2500 microseconds, with the remainder cut off rather
    // than rounded up to 2501.
    vm().setCpuTime(2500999);
    // The native can be called before the agent has its JVMPI interface, and then answers 0 even
    // for kind 1.
    EXPECT_EQ(Java_qelt_trace_Trace_getCurrentThreadTime(mainEnv(), nullptr, 1), 0) << "no JVMPI yet";
    ASSERT_EQ(load("0"), JNI_OK);
    const std::pair<jint, jlong> cases[] = {{1, 2500}, {0, 0}, {2, 0}, {-1, 0}};
    for (const auto& [kind, micros] : cases) {
        EXPECT_EQ(Java_qelt_trace_Trace_getCurrentThreadTime(mainEnv(), nullptr, kind), micros) << kind;
    }
}
