/*
 * Brings the run to its end once, from whichever exit path comes first. registerExitHook notes the
 * collector, builds a Java hook whose native method is atExit, and offers it to a late slot of
 * java.lang.Shutdown, then to Runtime. The hook and VM death both lead to shutDownOnce, which ends
 * the schedule, settles a tracked heap and delivers JVM_SHUT_DOWN with allocations hidden.
 * g_ShutDown turns a second arrival away, and g_ConcurrentCollector, set at registration, decides
 * whether a collection may still be asked for at VM death.
 */
#include "jvmti/frontend/exit_hook.h"

#include <atomic>
#include <string>

#include "base/jni_helpers.h"
#include "jvmti/attach/profiling_state.h"
#include "jvmti/attach/schedule_thread.h"
#include "jvmti/event_control.h"
#include "jvmti/frontend/run_facts.h"
#include "jvmti/host_warning.h"
#include "jvmti/objects/allocation_events.h"
#include "jvmti/objects/exit_heap.h"
#include "jvmti/objects/tag_gate.h"

namespace {
const char kHookClass[] = "qelt/trace/ExitHook";
// java.lang.Shutdown runs its hooks in slot order, each once: slot 1 holds
// the program's hooks, and the JDK uses no slot after 2.
constexpr jint kFirstSlot = 9;
constexpr jint kLastSlot = 3;

std::atomic<bool> g_ShutDown{false};
bool g_ConcurrentCollector = false;

void JNICALL atExit(JNIEnv* env, jclass) {
    shutDownOnce(env, false);
}

// JNI does not apply Java's access rules, so the package-private Shutdown class and its add method
// can be used from here.
bool addToShutdownSlot(JNIEnv* env, jobject hook) {
    jclass shutdown = env->FindClass("java/lang/Shutdown");
    jmethodID add = shutdown ? env->GetStaticMethodID(shutdown, "add", "(IZLjava/lang/Runnable;)V") : nullptr;
    // A failed lookup leaves an exception pending, which has to go before the next JNI call; add
    // is then null and the loop does not run.
    clearPendingException(env);
    bool added = false;
    for (jint slot = kFirstSlot; add && !added && slot >= kLastSlot; --slot) {
        // add throws when the slot is taken; the exception is cleared and the next lower slot is
        // tried, 9, 8 and so on down to 3. JNI_FALSE means the hook is refused once shutdown has
        // begun.
        env->CallStaticVoidMethod(shutdown, add, slot, JNI_FALSE, hook);
        added = !clearPendingException(env);
    }
    if (shutdown) env->DeleteLocalRef(shutdown);
    return added;
}

// Each step runs only when the one before gave a result, so no further lookup or call is made with
// an exception pending, and one clear near the end is enough. A hook added this way starts
// together with the program's own hooks, in no set order, unlike one in a late Shutdown slot,
// which runs after them.
bool addRuntimeHook(JNIEnv* env, jobject hook) {
    jclass threadClass = env->FindClass("java/lang/Thread");
    jmethodID make =
        threadClass ? env->GetMethodID(threadClass, "<init>", "(Ljava/lang/Runnable;Ljava/lang/String;)V")
                    : nullptr;
    jstring name = make ? env->NewStringUTF("Quarnel exit") : nullptr;
    jobject thread = name ? env->NewObject(threadClass, make, hook, name) : nullptr;
    jclass runtimeClass = thread ? env->FindClass("java/lang/Runtime") : nullptr;
    jmethodID get =
        runtimeClass ? env->GetStaticMethodID(runtimeClass, "getRuntime", "()Ljava/lang/Runtime;") : nullptr;
    jmethodID addHook =
        get ? env->GetMethodID(runtimeClass, "addShutdownHook", "(Ljava/lang/Thread;)V") : nullptr;
    jobject runtime = addHook ? env->CallStaticObjectMethod(runtimeClass, get) : nullptr;
    if (runtime) env->CallVoidMethod(runtime, addHook, thread);
    bool failed = clearPendingException(env);
    // A runtime object shows that every lookup succeeded; addShutdownHook itself can still throw,
    // which failed records.
    bool added = runtime && !failed;
    for (jobject local : {static_cast<jobject>(threadClass), static_cast<jobject>(name), thread,
                          static_cast<jobject>(runtimeClass), runtime})
        if (local) env->DeleteLocalRef(local);
    return added;
}

// May return null with an exception still pending, which registerExitHook clears. atExit is bound
// before the object is made, so no hook exists whose native method is missing.
jobject makeHook(JNIEnv* env) {
    jclass hookClass = env->FindClass(kHookClass);
    if (!hookClass) return nullptr;
    JNINativeMethod native{const_cast<char*>("atExit"), const_cast<char*>("()V"),
                           reinterpret_cast<void*>(&atExit)};
    jmethodID make = env->RegisterNatives(hookClass, &native, 1) == JNI_OK
                         ? env->GetMethodID(hookClass, "<init>", "()V")
                         : nullptr;
    jobject hook = make ? env->NewObject(hookClass, make) : nullptr;
    env->DeleteLocalRef(hookClass);
    return hook;
}

// The collector, from the JVM's own arguments: the last of each flag counts.
bool usesConcurrentCollector(JNIEnv* env) {
    // If this internal class or its method is not found, count stays 0 and the answer is false.
    jclass vm = env->FindClass("jdk/internal/misc/VM");
    jmethodID get = vm ? env->GetStaticMethodID(vm, "getRuntimeArguments", "()[Ljava/lang/String;") : nullptr;
    auto arguments = get ? static_cast<jobjectArray>(env->CallStaticObjectMethod(vm, get)) : nullptr;
    clearPendingException(env);
    bool concurrent = false;
    jsize count = arguments ? env->GetArrayLength(arguments) : 0;
    for (jsize i = 0; i < count; ++i) {
        auto argument = static_cast<jstring>(env->GetObjectArrayElement(arguments, i));
        const char* text = argument ? env->GetStringUTFChars(argument, nullptr) : nullptr;
        if (text) {
            std::string flag(text);
            if (flag == "-XX:+UseZGC" || flag == "-XX:+UseShenandoahGC") concurrent = true;
            if (flag == "-XX:-UseZGC" || flag == "-XX:-UseShenandoahGC") concurrent = false;
            env->ReleaseStringUTFChars(argument, text);
        }
        if (argument) env->DeleteLocalRef(argument);
    }
    clearPendingException(env);
    if (arguments) env->DeleteLocalRef(arguments);
    if (vm) env->DeleteLocalRef(vm);
    return concurrent;
}

// What heap.txt's counts include beyond live objects, or "" when exact.
std::string settleHeap(JNIEnv* env, bool atVmDeath) {
    // The concurrent collectors' threads are stopped before VM death: a
    // collection asked for then would never end.
    if (atVmDeath && g_ConcurrentCollector)
        return "no collection possible at exit: counts include unreachable objects";
    std::string note = settleHeapForExit(true);
    // An empty note means the counts are exact, and only then is the property set.
    if (note.empty()) setSystemProperty(env, "qelt.trace.exitCollection", "done");
    return note;
}
}  // namespace

void registerExitHook(JNIEnv* env) {
    g_ConcurrentCollector = usesConcurrentCollector(env);
    jobject hook = makeHook(env);
    clearPendingException(env);
    if (!hook) return;  // no front end: the JVM's exit reaches the agent at VMDeath
    if (!addToShutdownSlot(env, hook) && !addRuntimeHook(env, hook)) {
        hostWarning("the JVM took no shutdown hook; the reports are written at VM death");
    }
    env->DeleteLocalRef(hook);
}

void shutDownOnce(JNIEnv* env, bool atVmDeath) {
    // exchange sets the flag and reads its old value in one step, so of two threads arriving
    // together just one goes on. The other returns at once, without waiting for the reports.
    if (g_ShutDown.exchange(true)) return;
    endSchedule();
    // Tags set in a profile since stopped are settled as well: the JVM must
    // hold none of them when it dies.
    bool heapTracked = (agentWants(JVMPI_EVENT_OBJECT_ALLOC) && agentWants(JVMPI_EVENT_OBJECT_FREE)) ||
                       allocationTagsSet() > 0;
    if (heapTracked) {
        std::string note = settleHeap(env, atVmDeath);
        // Set before JVM_SHUT_DOWN is delivered, so the note is already there when the agent
        // handles that event.
        if (!note.empty()) setSystemProperty(env, "qelt.trace.heapNote", note);
    }
    setAllocationsHidden(true);
    publishRunFacts(env);
    // A profile that was stopped has had its reports written by the stop.
    if (profilingState().running) deliverThreadEvent(JVMPI_EVENT_JVM_SHUT_DOWN, env);
    setAllocationsHidden(false);
    // The wait comes after the agent has had its event, and is needed only where tagged objects
    // could still raise frees.
    if (heapTracked) awaitQuietFrees();
}
