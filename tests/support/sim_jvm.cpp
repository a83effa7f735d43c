/*
 * Simulates enough of a Java VM for a profiling agent to run in a test process: JavaVM, JNI and
 * JVMPI function tables that record calls, answer from scripted data and abort on unsupported
 * slots. A test creates a SimJvm, attaches threads, scripts their state and delivers events
 * through the NotifyEvent pointer the agent installed; the agent calls back through the static
 * slot functions. m_Lock guards records and scripts and is let go before agent code, hooks or
 * method bodies run, because they re-enter the slots. With m_GateChanged it also holds the sampler
 * in RawMonitorWait until the test grants cycles.
 */
#include "sim_jvm.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "agent/test_seam.h"

namespace sim {

namespace {
// Guards g_Sims and g_Current; each sim's own data is under its m_Lock.
std::mutex g_SimsLock;
std::vector<SimJvm*>& g_Sims = *new std::vector<SimJvm*>();  // never destroyed: keeps them reachable
// The sim created last, used by threads that have no Env.
SimJvm* g_Current = nullptr;
// The identity of this OS thread, set by attachCurrentThread. While it is null, GetEnv reports the
// thread as detached.
thread_local Env* t_Env = nullptr;

// Bounds the test side's waits for the sampler, so a stuck sampler ends the run with a message and
// not a hang.
constexpr auto kGateTimeout = std::chrono::seconds(20);

[[noreturn]] void unexpected(const char* table, int slot) {
    std::fprintf(stderr, "simulated JVM: the agent called %s slot %d, which it must not use\n", table, slot);
    // abort need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

// The slot number is a template argument because a function called through the table has no other
// way to know which slot it sits in.
template <int N>
void failJni() {
    unexpected("JNI", N);
}
template <int N>
void failJvmpi() {
    unexpected("JVMPI", N);
}
template <int N>
void failVm() {
    unexpected("JavaVM", N);
}

using Slot = void (*)();
// Makes one failing function per number in the sequence and stores them in slot order. The loop
// stops at the shorter of table and sequence, so a sequence longer than the table is fine, while
// slots past a short one stay as they were.
template <int... N>
void fillJni(void** slots, size_t count, std::integer_sequence<int, N...>) {
    Slot table[] = {&failJni<N>...};
    for (size_t i = 0; i < count && i < sizeof...(N); ++i) slots[i] = reinterpret_cast<void*>(table[i]);
}
template <int... N>
void fillJvmpi(void** slots, size_t count, std::integer_sequence<int, N...>) {
    Slot table[] = {&failJvmpi<N>...};
    for (size_t i = 0; i < count && i < sizeof...(N); ++i) slots[i] = reinterpret_cast<void*>(table[i]);
}
template <int... N>
void fillVm(void** slots, size_t count, std::integer_sequence<int, N...>) {
    Slot table[] = {&failVm<N>...};
    for (size_t i = 0; i < count && i < sizeof...(N); ++i) slots[i] = reinterpret_cast<void*>(table[i]);
}

// Works for a JNIEnv that newThread handed out, and relies on jni lying at the start of its Env.
Env* envOf(JNIEnv* env) {
    return reinterpret_cast<Env*>(env);
}

// Counts each parameter of a descriptor once: in "([BLjava/lang/String;)V" the "[B" is one and the
// "L...;" is the second, giving 2. Primitives count as well, but argsOf reads each argument as a
// jobject, so descriptors should take objects and arrays.
int countObjectArgs(const std::string& descriptor) {
    int count = 0;
    for (size_t i = 1; i < descriptor.size() && descriptor[i] != ')'; ++i) {
        while (descriptor[i] == '[') ++i;
        if (descriptor[i] == 'L') i = descriptor.find(';', i);
        ++count;
    }
    return count;
}
}  // namespace

// Made-up ids 16 apart: methodId(2) is 0x100020. They do not point to a StaticMethod, so they must
// not be passed to the CallStatic slots, which dereference their id.
jmethodID methodId(uintptr_t n) {
    return reinterpret_cast<jmethodID>(0x100000 + n * 16);
}
// objectId(3) is 0x200030. The range starts where methodId would arrive at n = 0x10000, so smaller
// method numbers never collide with it.
jobjectID objectId(uintptr_t n) {
    return reinterpret_cast<jobjectID>(0x200000 + n * 16);
}

StaticMethod& Class::addStatic(const std::string& methodName, const std::string& descriptor,
                               std::function<jobject(JNIEnv*, const std::vector<jobject>&)> body) {
    auto method = std::make_unique<StaticMethod>();
    method->name = methodName;
    method->descriptor = descriptor;
    method->objectArgs = countObjectArgs(descriptor);
    method->body = std::move(body);
    // Taken before the move; the method stays at its heap address when the map takes ownership.
    StaticMethod& added = *method;
    // Name and descriptor together form the key, so overloads can coexist. Adding the same pair
    // again destroys the earlier method and with it the ids handed out for it.
    statics[methodName + descriptor] = std::move(method);
    return added;
}

// The event points into this object's strings and method array, so the object has to stay alive
// until delivery is over. An absent name becomes a null pointer, which differs from an empty
// string.
ClassLoadEvent::ClassLoadEvent(jobjectID classId, std::optional<std::string> className,
                               std::optional<std::string> sourceName, std::vector<MethodSpec> methods)
    : m_ClassName(std::move(className)), m_SourceName(std::move(sourceName)), m_Specs(std::move(methods)) {
    // By reference, since the pointers must refer to the stored strings and not to a loop copy.
    for (MethodSpec& spec : m_Specs) {
        JVMPI_Method method{};
        method.method_name = spec.name ? &(*spec.name)[0] : nullptr;
        method.method_signature = spec.signature ? &(*spec.signature)[0] : nullptr;
        method.start_lineno = spec.startLine;
        method.end_lineno = spec.endLine;
        method.method_id = spec.id;
        m_Methods.push_back(method);
    }
    m_Event.event_type = JVMPI_EVENT_CLASS_LOAD;
    auto& load = m_Event.u.class_load;
    load.class_name = m_ClassName ? m_ClassName->c_str() : nullptr;
    load.source_name = m_SourceName ? &(*m_SourceName)[0] : nullptr;
    load.num_methods = static_cast<jint>(m_Methods.size());
    // Read after the loop, because push_back may have moved the array while it grew.
    load.methods = m_Methods.empty() ? nullptr : m_Methods.data();
    load.class_id = classId;
}

// ---------------------------------------------------------------- JavaVM

struct VmSlots {
    // The version number selects the interface: JVMPI if the options offer it, JNI 1.2 for an
    // attached thread. In the other cases the result pointer is null and an error code is
    // returned.
    static jint JNICALL GetEnv(JavaVM*, void** penv, jint version) {
        SimJvm& sim = SimJvm::current();
        if (version == JVMPI_VERSION_1) {
            *penv = sim.m_Options.offerJvmpi ? &sim.m_Jvmpi : nullptr;
            return sim.m_Options.offerJvmpi ? JNI_OK : JNI_EVERSION;
        }
        if (version == JNI_VERSION_1_2) {
            *penv = t_Env ? &t_Env->jni : nullptr;
            return t_Env ? JNI_OK : JNI_EDETACHED;
        }
        *penv = nullptr;
        return JNI_EVERSION;
    }
};

// ---------------------------------------------------------------- JNI

struct JniSlots {
    // JNI calls carry their Env, so they find their sim through its owner whatever sim is current.
    static SimJvm& simOf(JNIEnv* env) { return *envOf(env)->owner; }

    // Replaces an exception that is already pending; the new one stays until ExceptionClear.
    static void raise(JNIEnv* env, const std::string& className) {
        envOf(env)->pendingException = simOf(env).newThrowable(className);
    }

    static jint JNICALL GetVersion(JNIEnv*) { return JNI_VERSION_1_2; }

    static jclass JNICALL FindClass(JNIEnv* env, const char* name) {
        SimJvm& sim = simOf(env);
        Class* found = nullptr;
        {
            std::lock_guard<std::mutex> guard(sim.m_Lock);
            // Failed lookups are counted and named too.
            ++sim.m_FindClassCalls;
            sim.m_FindClassNames.push_back(name);
            auto entry = sim.m_Classes.find(name);
            if (entry != sim.m_Classes.end()) found = entry->second;
        }
        // Outside the locked block: creating the throwable goes through keep, which takes m_Lock
        // itself, and the mutex is not recursive.
        if (!found) raise(env, "java/lang/NoClassDefFoundError");
        // The handle is the Class pointer itself, which GetStaticMethodID casts back.
        return reinterpret_cast<jclass>(found);
    }

    static jthrowable JNICALL ExceptionOccurred(JNIEnv* env) {
        return reinterpret_cast<jthrowable>(envOf(env)->pendingException);
    }
    static void JNICALL ExceptionDescribe(JNIEnv*) {}
    static void JNICALL ExceptionClear(JNIEnv* env) { envOf(env)->pendingException = nullptr; }
    static jboolean JNICALL ExceptionCheck(JNIEnv* env) {
        return envOf(env)->pendingException ? JNI_TRUE : JNI_FALSE;
    }

    // Just a balance of created and deleted references; a null object is counted as well.
    static jobject JNICALL NewGlobalRef(JNIEnv* env, jobject object) {
        SimJvm& sim = simOf(env);
        std::lock_guard<std::mutex> guard(sim.m_Lock);
        ++sim.m_GlobalRefs;
        return object;  // references are the objects themselves
    }
    static void JNICALL DeleteGlobalRef(JNIEnv* env, jobject) {
        SimJvm& sim = simOf(env);
        std::lock_guard<std::mutex> guard(sim.m_Lock);
        --sim.m_GlobalRefs;
    }
    static void JNICALL DeleteLocalRef(JNIEnv*, jobject) {}

    static jmethodID JNICALL GetStaticMethodID(JNIEnv* env, jclass clazz, const char* name, const char* sig) {
        Class* owner = reinterpret_cast<Class*>(clazz);
        // Builds the same key as addStatic: "get" and "()V" become "get()V".
        auto entry = owner->statics.find(std::string(name) + sig);
        if (entry == owner->statics.end()) {
            raise(env, "java/lang/NoSuchMethodError");
            return nullptr;
        }
        // The id is the StaticMethod's address, valid as long as its class is kept and the method
        // is not replaced.
        return reinterpret_cast<jmethodID>(entry->second.get());
    }

    // Runs without m_Lock, so the scripted body may use JNI itself.
    static jobject invoke(JNIEnv* env, jmethodID id, const std::vector<jobject>& args) {
        auto* method = reinterpret_cast<StaticMethod*>(id);
        ++method->calls;
        return method->body(env, args);
    }

    // A va_list holds neither count nor types, so the number comes from the descriptor and each
    // entry is read as a jobject.
    static std::vector<jobject> argsOf(jmethodID id, va_list list) {
        auto* method = reinterpret_cast<StaticMethod*>(id);
        std::vector<jobject> args;
        for (int i = 0; i < method->objectArgs; ++i) args.push_back(va_arg(list, jobject));
        return args;
    }

    static jobject JNICALL CallStaticObjectMethod(JNIEnv* env, jclass, jmethodID id, ...) {
        va_list list;
        va_start(list, id);
        // Copies the arguments out, so va_end can come before the body runs.
        std::vector<jobject> args = argsOf(id, list);
        va_end(list);
        return invoke(env, id, args);
    }
    // The C++ wrapper in jni.h for the variadic call goes through this slot, so both forms need an
    // entry.
    static jobject JNICALL CallStaticObjectMethodV(JNIEnv* env, jclass, jmethodID id, va_list list) {
        return invoke(env, id, argsOf(id, list));
    }
    static jobject JNICALL CallStaticObjectMethodA(JNIEnv* env, jclass, jmethodID id, const jvalue* values) {
        auto* method = reinterpret_cast<StaticMethod*>(id);
        std::vector<jobject> args;
        for (int i = 0; i < method->objectArgs; ++i) args.push_back(values[i].l);
        return invoke(env, id, args);
    }
    static void JNICALL CallStaticVoidMethod(JNIEnv* env, jclass, jmethodID id, ...) {
        va_list list;
        va_start(list, id);
        std::vector<jobject> args = argsOf(id, list);
        va_end(list);
        invoke(env, id, args);
    }
    static void JNICALL CallStaticVoidMethodV(JNIEnv* env, jclass, jmethodID id, va_list list) {
        invoke(env, id, argsOf(id, list));
    }
    static void JNICALL CallStaticVoidMethodA(JNIEnv* env, jclass, jmethodID id, const jvalue* values) {
        // The class argument is ignored there and the result is dropped here.
        CallStaticObjectMethodA(env, nullptr, id, values);
    }

    static jbyteArray JNICALL NewByteArray(JNIEnv* env, jsize length) {
        SimJvm& sim = simOf(env);
        // A negative length has to be refused before the cast to size_t below, which would turn it
        // into a huge size.
        if (sim.m_FailNewByteArray || length < 0) {
            raise(env, "java/lang/OutOfMemoryError");
            return nullptr;
        }
        jbyteArray array = sim.newByteArray(std::vector<jbyte>(static_cast<size_t>(length), 0));
        // Announces the array while the agent is still inside its own NewByteArray call, so its
        // event handler is entered during that call.
        if (sim.m_AllocForNewArrays) {
            sim.deliverAlloc(env, reinterpret_cast<jobjectID>(array), nullptr, JVMPI_BYTE, length);
        }
        return array;
    }
    // Tells the kinds apart by dynamic type; whatever is not a LongArray is taken to be a
    // ByteArray.
    static jsize JNICALL GetArrayLength(JNIEnv*, jarray array) {
        auto* longs = dynamic_cast<LongArray*>(reinterpret_cast<Object*>(array));
        if (longs) return static_cast<jsize>(longs->values.size());
        return static_cast<jsize>(reinterpret_cast<ByteArray*>(array)->bytes.size());
    }
    static void JNICALL GetLongArrayRegion(JNIEnv* env, jlongArray array, jsize start, jsize length, jlong* out) {
        auto* longs = reinterpret_cast<LongArray*>(array);
        // The sign tests come first, so the cast to size_t keeps the value. With 5 values, start 2
        // and length 3 pass, and start 3 and length 3 raise the exception and leave out untouched.
        if (start < 0 || length < 0 || static_cast<size_t>(start) + length > longs->values.size())
            return raise(env, "java/lang/ArrayIndexOutOfBoundsException");
        std::copy_n(longs->values.begin() + start, length, out);
    }
    // An empty range at the very end is allowed: start 4 and length 0 fit an array of 4 bytes.
    static bool inBounds(ByteArray* array, jsize start, jsize length) {
        return start >= 0 && length >= 0 && static_cast<size_t>(start) + length <= array->bytes.size();
    }
    static void JNICALL GetByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length,
                                           jbyte* out) {
        auto* bytes = reinterpret_cast<ByteArray*>(array);
        if (!inBounds(bytes, start, length)) return raise(env, "java/lang/ArrayIndexOutOfBoundsException");
        // An empty vector may have a null data pointer, which memcpy must not get even for zero
        // bytes.
        if (length > 0) std::memcpy(out, bytes->bytes.data() + start, static_cast<size_t>(length));
    }
    static void JNICALL SetByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length,
                                           const jbyte* in) {
        auto* bytes = reinterpret_cast<ByteArray*>(array);
        if (!inBounds(bytes, start, length)) return raise(env, "java/lang/ArrayIndexOutOfBoundsException");
        if (length > 0) std::memcpy(bytes->bytes.data() + start, in, static_cast<size_t>(length));
    }
};

// ---------------------------------------------------------------- JVMPI

struct JvmpiSlots {
    // JVMPI calls have no environment or context argument, so the sim is found through the calling
    // thread.
    static SimJvm& sim() { return SimJvm::current(); }

    static jint EnableEvent(jint type, void*) {
        SimJvm& s = sim();
        std::lock_guard<std::mutex> guard(s.m_Lock);
        // When nothing is enabled yet, NotifyEvent should already be installed. Once cleared, the
        // flag stays false until forgetRecords.
        if (s.m_Enabled.empty() && !s.m_Jvmpi.NotifyEvent) s.m_NotifyBeforeEnable = false;
        // Enabling a type twice lists it twice; DisableEvent removes all its entries.
        s.m_Enabled.push_back(type);
        // The call log is skipped in free running, where the sampler loops unchecked and would
        // make it grow without limit.
        if (!s.m_FreeRunning) s.m_CallLog.push_back("EnableEvent " + std::to_string(type));
        return JVMPI_SUCCESS;
    }

    static jint DisableEvent(jint type, void*) {
        SimJvm& s = sim();
        std::lock_guard<std::mutex> guard(s.m_Lock);
        s.m_Enabled.erase(std::remove(s.m_Enabled.begin(), s.m_Enabled.end(), type), s.m_Enabled.end());
        if (!s.m_FreeRunning) s.m_CallLog.push_back("DisableEvent " + std::to_string(type));
        return JVMPI_SUCCESS;
    }

    // Answers object dumps alone. The dump reaches the agent's handler on this same thread before
    // RequestEvent returns.
    static jint RequestEvent(jint type, void* arg) {
        SimJvm& s = sim();
        s.log("RequestEvent " + std::to_string(type));
        if (type != JVMPI_EVENT_OBJECT_DUMP) return JVMPI_NOT_AVAILABLE;
        auto object = static_cast<jobjectID>(arg);
        std::vector<char>* record = nullptr;
        {
            std::lock_guard<std::mutex> guard(s.m_Lock);
            std::vector<char> bytes;
            auto scripted = s.m_Dumps.find(object);
            // A scripted record goes out as it is and wins over the built one.
            if (scripted != s.m_Dumps.end()) {
                bytes = scripted->second;
            } else {
                // An instance dump: kind, object id, class id.
                jobjectID classId = s.m_ObjectClasses.count(object) ? s.m_ObjectClasses[object] : nullptr;
                // Ids are copied in the host's byte order. With 8-byte pointers the record has 1 +
                // 8 + 8 = 17 bytes.
                bytes.push_back(static_cast<char>(JVMPI_GC_INSTANCE_DUMP));
                bytes.insert(bytes.end(), reinterpret_cast<char*>(&object),
                             reinterpret_cast<char*>(&object) + sizeof object);
                bytes.insert(bytes.end(), reinterpret_cast<char*>(&classId),
                             reinterpret_cast<char*>(&classId) + sizeof classId);
            }
            // The sim owns the bytes, so the event's data pointer stays good until forgetRecords.
            s.m_DumpStorage.push_back(std::move(bytes));
            record = &s.m_DumpStorage.back();
        }
        JVMPI_Event event{};
        // The extra bit marks the event as the answer to a request.
        event.event_type = JVMPI_EVENT_OBJECT_DUMP | JVMPI_REQUESTED_EVENT;
        event.u.object_dump.data_len = static_cast<jint>(record->size());
        event.u.object_dump.data = record->empty() ? nullptr : record->data();
        // Delivered after the lock is released, because the handler may call slots that take it.
        s.deliver(&event);
        return JVMPI_SUCCESS;
    }

    // The caller sets env_id and provides room for depth frames. A thread with no script gets zero
    // frames.
    static void GetCallTrace(JVMPI_CallTrace* trace, jint depth) {
        SimJvm& s = sim();
        std::lock_guard<std::mutex> guard(s.m_Lock);
        if (s.m_LogCallTraces && !s.m_FreeRunning) {
            s.m_TraceDepths.push_back(depth);
            s.m_CallLog.push_back("GetCallTrace " + SimJvm::threadName(trace->env_id) + " " +
                                  std::to_string(depth));
        }
        // A call on an ended thread is noted as a fault, yet still answered.
        if (s.m_Ended.count(trace->env_id)) {
            s.m_Faults.push_back("GetCallTrace of ended thread " + SimJvm::threadName(trace->env_id));
        }
        auto script = s.m_Traces.find(trace->env_id);
        jint count = 0;
        if (script != s.m_Traces.end()) {
            for (const Frame& frame : script->second) {
                // Cuts off the tail: five scripted frames at depth 3 give the first three, which
                // are the innermost.
                if (count >= depth) break;
                trace->frames[count].lineno = frame.line;
                trace->frames[count].method_id = frame.method;
                ++count;
            }
        }
        trace->num_frames = count;
    }

    static JVMPI_RawMonitor RawMonitorCreate(char* name) {
        SimJvm& s = sim();
        std::lock_guard<std::mutex> guard(s.m_Lock);
        // Held by pointer, so the returned handle stays valid as the list grows.
        s.m_Monitors.push_back(std::make_unique<SimJvm::Monitor>());
        s.m_Monitors.back()->name = name ? name : "";
        if (!s.m_FreeRunning) s.m_CallLog.push_back(std::string("RawMonitorCreate ") + (name ? name : ""));
        return reinterpret_cast<JVMPI_RawMonitor>(s.m_Monitors.back().get());
    }

    // Records the call and takes no lock, so code between enter and exit is not kept apart from
    // other threads.
    static void RawMonitorEnter(JVMPI_RawMonitor monitor) {
        sim().log("RawMonitorEnter " + reinterpret_cast<SimJvm::Monitor*>(monitor)->name);
    }

    static void RawMonitorExit(JVMPI_RawMonitor monitor) {
        sim().log("RawMonitorExit " + reinterpret_cast<SimJvm::Monitor*>(monitor)->name);
    }

    // The sampler's pause between cycles: held until the test lets it go.
    static void RawMonitorWait(JVMPI_RawMonitor, jlong ms) {
        SimJvm& s = sim();  // this thread's own sim, even after another is made current
        std::unique_lock<std::mutex> guard(s.m_Lock);
        // The timeout is recorded and not slept; the gate alone decides when the call returns.
        s.m_WaitTimeouts.push_back(ms);
        ++s.m_WaitsEntered;
        // Announces the arrival before blocking, since the test side waits for m_WaitsEntered to
        // rise.
        s.m_GateChanged.notify_all();
        // Waiting releases m_Lock. The condition is tested first, so a permit granted before the
        // sampler arrived is not lost.
        s.m_GateChanged.wait(guard, [&] { return s.m_Permits > 0 || s.m_FreeRunning; });
        // One permit pays for one cycle; free running uses none.
        if (!s.m_FreeRunning) --s.m_Permits;
    }

    static jlong GetCurrentThreadCpuTime() {
        SimJvm& s = sim();
        std::lock_guard<std::mutex> guard(s.m_Lock);
        // Scripted readings come first, one per call, then the fixed time. A sequence of 5 and 9
        // gives 5, 9 and from then on m_CpuTime.
        if (s.m_CpuNext < s.m_CpuSequence.size()) return s.m_CpuSequence[s.m_CpuNext++];
        return s.m_CpuTime;
    }

    // The caller must hold m_Lock. That is why the vectors are written directly: log and fault
    // would lock it a second time.
    static void checkLive(SimJvm& s, const char* call, JNIEnv* env) {
        if (!s.m_FreeRunning) s.m_CallLog.push_back(std::string(call) + " " + SimJvm::threadName(env));
        if (s.m_Ended.count(env))
            s.m_Faults.push_back(std::string(call) + " of ended thread " + SimJvm::threadName(env));
    }

    static void SuspendThread(JNIEnv* env) {
        SimJvm& s = sim();
        std::lock_guard<std::mutex> guard(s.m_Lock);
        checkLive(s, "SuspendThread", env);
    }

    static void ResumeThread(JNIEnv* env) {
        SimJvm& s = sim();
        std::lock_guard<std::mutex> guard(s.m_Lock);
        checkLive(s, "ResumeThread", env);
    }

    // Copies the hook out and runs it unlocked, so it may call markEnded or setThreadStatus. The
    // status is read afterwards, so this same call already returns a change the hook made.
    static jint GetThreadStatus(JNIEnv* env) {
        SimJvm& s = sim();
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> guard(s.m_Lock);
            if (!s.m_FreeRunning) s.m_CallLog.push_back("GetThreadStatus " + SimJvm::threadName(env));
            auto found = s.m_StatusHooks.find(env);
            if (found != s.m_StatusHooks.end()) hook = found->second;
        }
        if (hook) hook();
        std::lock_guard<std::mutex> guard(s.m_Lock);
        auto status = s.m_Status.find(env);
        // A thread with no scripted status counts as runnable.
        return status == s.m_Status.end() ? JVMPI_THREAD_RUNNABLE : status->second;
    }

    static jint CreateSystemThread(char* name, jint priority, void (*body)(void*)) {
        SimJvm& s = sim();
        std::string threadName = name ? name : "";
        // Before the locked block, because newThread takes m_Lock itself.
        JNIEnv* env = s.newThread(threadName);
        {
            std::lock_guard<std::mutex> guard(s.m_Lock);
            // Recorded even when the options keep the thread from starting, so a test can still
            // see the request.
            s.m_SystemThreads.push_back({threadName, priority, env});
            if (!s.m_FreeRunning)
                s.m_CallLog.push_back("CreateSystemThread " + threadName + " " + std::to_string(priority));
        }
        if (s.m_Options.startSystemThreads) {
            // Detached, so nothing joins it. Capturing the sim by reference relies on sims staying
            // alive as long as the process.
            std::thread([&s, env, body] {
                // Attached before the body runs, so its JVMPI calls go to this sim even after
                // another one is created.
                s.attachCurrentThread(env);
                body(nullptr);
            }).detach();
        }
        return JVMPI_SUCCESS;
    }

    static void DisableGC() { sim().log("DisableGC"); }
    static void EnableGC() { sim().log("EnableGC"); }
};

// ---------------------------------------------------------------- SimJvm

void* SimJvm::mallocF(unsigned int size) {
    // Reaches the agent as a bare function pointer in the hook event, so the sim has to be looked
    // up.
    SimJvm& s = SimJvm::current();
    std::lock_guard<std::mutex> guard(s.m_Lock);
    if (s.m_FailMallocF) return nullptr;
    // malloc may return null for size 0, which would look like a failure, so at least one byte is
    // requested.
    void* block = std::malloc(size == 0 ? 1 : size);
    s.m_MallocBlocks.insert(block);
    return block;
}

// The event points into the bytes member, so this object must outlive the delivery and bytes must
// not be resized before it.
ClassLoadHookEvent::ClassLoadHookEvent(std::vector<unsigned char> classBytes) : bytes(std::move(classBytes)) {
    event.event_type = JVMPI_EVENT_CLASS_LOAD_HOOK;
    event.u.class_load_hook.class_data = bytes.data();
    event.u.class_load_hook.class_data_len = static_cast<jint>(bytes.size());
    event.u.class_load_hook.malloc_f = &SimJvm::mallocF;
}

// Fills each table with failing functions and then overwrites the supported slots; the reverse
// order would wipe out the real ones. The sequence lengths are upper limits, as filling stops at
// the end of the table.
SimJvm::SimJvm(SimOptions options) : m_Options(options) {
    fillVm(reinterpret_cast<void**>(&m_VmTable), sizeof m_VmTable / sizeof(void*),
           std::make_integer_sequence<int, 16>());
    m_VmTable.GetEnv = VmSlots::GetEnv;
    m_Vm.functions = &m_VmTable;

    fillJni(reinterpret_cast<void**>(&m_JniTable), sizeof m_JniTable / sizeof(void*),
            std::make_integer_sequence<int, 256>());
    m_JniTable.GetVersion = JniSlots::GetVersion;
    m_JniTable.FindClass = JniSlots::FindClass;
    m_JniTable.ExceptionOccurred = JniSlots::ExceptionOccurred;
    m_JniTable.ExceptionDescribe = JniSlots::ExceptionDescribe;
    m_JniTable.ExceptionClear = JniSlots::ExceptionClear;
    m_JniTable.ExceptionCheck = JniSlots::ExceptionCheck;
    m_JniTable.NewGlobalRef = JniSlots::NewGlobalRef;
    m_JniTable.DeleteGlobalRef = JniSlots::DeleteGlobalRef;
    m_JniTable.DeleteLocalRef = JniSlots::DeleteLocalRef;
    m_JniTable.GetStaticMethodID = JniSlots::GetStaticMethodID;
    m_JniTable.CallStaticObjectMethod = JniSlots::CallStaticObjectMethod;
    m_JniTable.CallStaticObjectMethodV = JniSlots::CallStaticObjectMethodV;
    m_JniTable.CallStaticObjectMethodA = JniSlots::CallStaticObjectMethodA;
    m_JniTable.CallStaticVoidMethod = JniSlots::CallStaticVoidMethod;
    m_JniTable.CallStaticVoidMethodV = JniSlots::CallStaticVoidMethodV;
    m_JniTable.CallStaticVoidMethodA = JniSlots::CallStaticVoidMethodA;
    m_JniTable.NewByteArray = JniSlots::NewByteArray;
    m_JniTable.GetArrayLength = JniSlots::GetArrayLength;
    m_JniTable.GetByteArrayRegion = JniSlots::GetByteArrayRegion;
    m_JniTable.GetLongArrayRegion = JniSlots::GetLongArrayRegion;
    m_JniTable.SetByteArrayRegion = JniSlots::SetByteArrayRegion;

    m_Jvmpi.version = JVMPI_VERSION_1;
    // version is not a function pointer, so filling begins at NotifyEvent. Slot numbers in a JVMPI
    // failure message therefore count from NotifyEvent as 0.
    fillJvmpi(reinterpret_cast<void**>(&m_Jvmpi.NotifyEvent),
              (sizeof m_Jvmpi - offsetof(JVMPI_Interface, NotifyEvent)) / sizeof(void*),
              std::make_integer_sequence<int, 40>());
    m_Jvmpi.NotifyEvent = nullptr;  // the agent installs its own
    m_Jvmpi.EnableEvent = JvmpiSlots::EnableEvent;
    m_Jvmpi.DisableEvent = JvmpiSlots::DisableEvent;
    m_Jvmpi.RequestEvent = JvmpiSlots::RequestEvent;
    m_Jvmpi.GetCallTrace = JvmpiSlots::GetCallTrace;
    m_Jvmpi.RawMonitorCreate = JvmpiSlots::RawMonitorCreate;
    m_Jvmpi.RawMonitorEnter = JvmpiSlots::RawMonitorEnter;
    m_Jvmpi.RawMonitorExit = JvmpiSlots::RawMonitorExit;
    m_Jvmpi.RawMonitorWait = JvmpiSlots::RawMonitorWait;
    m_Jvmpi.GetCurrentThreadCpuTime = JvmpiSlots::GetCurrentThreadCpuTime;
    m_Jvmpi.SuspendThread = JvmpiSlots::SuspendThread;
    m_Jvmpi.ResumeThread = JvmpiSlots::ResumeThread;
    m_Jvmpi.GetThreadStatus = JvmpiSlots::GetThreadStatus;
    m_Jvmpi.CreateSystemThread = JvmpiSlots::CreateSystemThread;
    m_Jvmpi.DisableGC = JvmpiSlots::DisableGC;
    m_Jvmpi.EnableGC = JvmpiSlots::EnableGC;
}

SimJvm& SimJvm::create(SimOptions options) {
    auto* made = new SimJvm(options);
    std::lock_guard<std::mutex> guard(g_SimsLock);
    g_Sims.push_back(made);
    g_Current = made;
    // Detaches the calling thread from an earlier sim, so its next calls go to the new one. Other
    // threads keep their Env.
    t_Env = nullptr;
    return *made;
}

SimJvm& SimJvm::current() {
    std::lock_guard<std::mutex> guard(g_SimsLock);
    if (!g_Current) {
        std::fprintf(stderr, "simulated JVM: none was created\n");
        std::abort();
    }
    // A thread attached to an earlier sim keeps talking to that one.
    return t_Env && t_Env->owner ? *t_Env->owner : *g_Current;
}

// Makes an Env without binding it to an OS thread; attachCurrentThread does that. Each Env has its
// own heap block, so the returned pointer survives growth of m_Envs.
JNIEnv* SimJvm::newThread(const std::string& name) {
    auto env = std::make_unique<Env>();
    env->jni.functions = &m_JniTable;
    env->owner = this;
    env->name = name;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Envs.push_back(std::move(env));
    return &m_Envs.back()->jni;
}

JNIEnv* SimJvm::attachCurrentThread(const std::string& name) {
    JNIEnv* env = newThread(name);
    attachCurrentThread(env);
    return env;
}

void SimJvm::attachCurrentThread(JNIEnv* env) {
    // A later call replaces the identity, so one OS thread can act as several Java threads in
    // turn.
    t_Env = envOf(env);
}

std::string SimJvm::threadName(JNIEnv* env) {
    return env ? envOf(env)->name : std::string("(null)");
}

Env* SimJvm::envOfCurrentThread() const {
    return t_Env;
}

// Calls the agent on this thread without holding m_Lock. With no NotifyEvent installed the event
// is dropped and a fault recorded.
void SimJvm::deliver(JVMPI_Event* event) {
    if (!m_Jvmpi.NotifyEvent) fault("event delivered before NotifyEvent was installed");
    // An event without a thread gets the caller's, provided the caller is attached.
    if (!event->env_id && t_Env) event->env_id = &t_Env->jni;
    if (m_Jvmpi.NotifyEvent) m_Jvmpi.NotifyEvent(event);
}

void SimJvm::deliver(jint eventType) {
    JVMPI_Event event{};
    event.event_type = eventType;
    deliver(&event);
}

// The new thread is both the sender and the subject of the event. The name is passed on by pointer
// and has to stay valid during the call.
void SimJvm::deliverThreadStart(JNIEnv* env, const char* name) {
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_THREAD_START;
    event.env_id = env;
    event.u.thread_start.thread_name = const_cast<char*>(name);
    event.u.thread_start.thread_env_id = env;
    deliver(&event);
}

// Sends the event and no more; markEnded is the separate step that turns later calls on the thread
// into faults.
void SimJvm::deliverThreadEnd(JNIEnv* env) {
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_THREAD_END;
    event.env_id = env;
    deliver(&event);
}

// isArray takes a type code such as JVMPI_BYTE, and not just true or false.
void SimJvm::deliverAlloc(JNIEnv* env, jobjectID object, jobjectID classId, jint isArray, jint size) {
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_OBJECT_ALLOC;
    event.env_id = env;
    event.u.obj_alloc.class_id = classId;
    event.u.obj_alloc.is_array = isArray;
    event.u.obj_alloc.size = size;
    event.u.obj_alloc.obj_id = object;
    deliver(&event);
}

void SimJvm::deliverFree(jobjectID object) {
    // Names no thread, so deliver fills in the calling one if it is attached.
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_OBJECT_FREE;
    event.u.obj_free.obj_id = object;
    deliver(&event);
}

void SimJvm::deliverMove(jobjectID from, jobjectID to) {
    JVMPI_Event event{};
    event.event_type = JVMPI_EVENT_OBJECT_MOVE;
    event.u.obj_move.obj_id = from;
    event.u.obj_move.new_obj_id = to;
    deliver(&event);
}

void SimJvm::setCallTrace(JNIEnv* env, std::vector<Frame> frames) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Traces[env] = std::move(frames);
}

void SimJvm::setThreadStatus(JNIEnv* env, jint status) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Status[env] = status;
}

void SimJvm::setCpuTime(jlong nanos) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_CpuTime = nanos;
}

void SimJvm::setCpuTimeSequence(std::vector<jlong> readings) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_CpuSequence = std::move(readings);
    // A new sequence starts at its first reading, however far the old one had got.
    m_CpuNext = 0;
}

// Takes precedence over setObjectClass for the same object. An empty record is delivered as length
// 0 with null data.
void SimJvm::setObjectDump(jobjectID object, std::vector<char> record) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Dumps[object] = std::move(record);
}

void SimJvm::setObjectClass(jobjectID object, jobjectID classId) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_ObjectClasses[object] = classId;
}

// From here on, suspending, resuming or tracing this thread records a fault.
void SimJvm::markEnded(JNIEnv* env) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Ended.insert(env);
}

// The hook runs at each GetThreadStatus of env, so a test can change things in the middle of a
// sampling cycle.
void SimJvm::onThreadStatus(JNIEnv* env, std::function<void()> hook) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_StatusHooks[env] = std::move(hook);
}

bool SimJvm::isEnded(JNIEnv* env) const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Ended.count(env) != 0;
}

// Returns a copy made under the lock, so the caller can examine it while the sampler runs on; the
// other list getters do the same.
std::vector<jint> SimJvm::enabledEvents() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Enabled;
}

std::vector<std::string> SimJvm::callLog() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_CallLog;
}

void SimJvm::clearCallLog() {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_CallLog.clear();
}

// Clears records, scripts and objects but keeps Envs, monitors, permits and the wait count, so a
// parked sampler's handles and the gate stay valid. Class, array and exception handles from before
// must not be used afterwards.
void SimJvm::forgetRecords() {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Enabled.clear();
    m_NotifyBeforeEnable = true;
    m_CallLog.clear();
    m_Faults.clear();
    m_TraceDepths.clear();
    m_WaitTimeouts.clear();
    m_Traces.clear();
    m_Status.clear();
    m_Ended.clear();
    m_StatusHooks.clear();
    m_SystemThreads.clear();
    m_Dumps.clear();
    m_ObjectClasses.clear();
    m_DumpStorage.clear();
    m_Objects.clear();
    // Holds plain pointers into m_Objects, so the two have to be emptied together.
    m_Classes.clear();
    // Events now record a fault until the agent installs its handler again.
    m_Jvmpi.NotifyEvent = nullptr;
}

void SimJvm::releaseObjects() {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Objects.clear();
    m_Classes.clear();
}

std::vector<SystemThread> SimJvm::systemThreads() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_SystemThreads;
}

std::vector<std::string> SimJvm::faults() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Faults;
}

std::vector<jint> SimJvm::callTraceDepths() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_TraceDepths;
}

std::vector<std::string> SimJvm::monitorNames() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    std::vector<std::string> names;
    for (const auto& monitor : m_Monitors) names.push_back(monitor->name);
    return names;
}

std::vector<jlong> SimJvm::monitorWaitTimeouts() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_WaitTimeouts;
}

// Takes m_Lock, so slots that already hold it write to m_CallLog directly.
void SimJvm::log(const std::string& entry) {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_FreeRunning) m_CallLog.push_back(entry);
}

void SimJvm::fault(const std::string& what) {
    std::lock_guard<std::mutex> guard(m_Lock);
    // Faults are kept even in free running, unlike the call log.
    m_Faults.push_back(what);
}

// Returns once a wait has ever been entered, so after the first one it passes at once, even if the
// sampler is in the middle of a cycle.
void SimJvm::waitUntilParked() {
    std::unique_lock<std::mutex> guard(m_Lock);
    if (!m_GateChanged.wait_for(guard, kGateTimeout, [&] { return m_WaitsEntered > 0; })) {
        std::fprintf(stderr, "simulated JVM: the sampler never reached its first wait\n");
        std::abort();
    }
}

void SimJvm::runFreely() {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_FreeRunning = true;
    // Wakes a sampler already blocked at the gate; without this it would not notice the flag.
    m_GateChanged.notify_all();
}

void SimJvm::parkSampler() {
    std::unique_lock<std::mutex> guard(m_Lock);
    if (!m_FreeRunning) return;
    m_FreeRunning = false;
    // An entry made after the flag went off finds the gate closed, unless permits are left. The
    // count is read under the same lock, so that entry cannot slip by unseen.
    long target = m_WaitsEntered + 1;
    if (!m_GateChanged.wait_for(guard, kGateTimeout, [&] { return m_WaitsEntered >= target; })) {
        std::fprintf(stderr, "simulated JVM: the sampler did not come back to its wait\n");
        std::abort();
    }
}

// Returns when n cycles are done and the sampler is back at the gate. Parked in its first wait the
// count is 1, so runCycles(2) sets the target to 3: the permits let it leave twice, and its third
// entry ends the wait here.
void SimJvm::runCycles(int n) {
    waitUntilParked();
    std::unique_lock<std::mutex> guard(m_Lock);
    long target = m_WaitsEntered + n;
    m_Permits += n;
    m_GateChanged.notify_all();
    if (!m_GateChanged.wait_for(guard, kGateTimeout, [&] { return m_WaitsEntered >= target; })) {
        std::fprintf(stderr, "simulated JVM: the sampler did not finish its cycles\n");
        std::abort();
    }
}

// Takes ownership; the plain pointer is good until releaseObjects or forgetRecords. Callers must
// not hold m_Lock.
Object* SimJvm::keep(std::unique_ptr<Object> object) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Objects.push_back(std::move(object));
    return m_Objects.back().get();
}

Class& SimJvm::defineClass(const std::string& slashedName) {
    auto made = std::make_unique<Class>();
    made->className = "java/lang/Class";
    made->name = slashedName;
    // Done before the lock below, since keep locks too.
    auto* kept = static_cast<Class*>(keep(std::move(made)));
    std::lock_guard<std::mutex> guard(m_Lock);
    // Defining a name again redirects later lookups, while the earlier Class stays alive for
    // handles already given out.
    m_Classes[slashedName] = kept;
    return *kept;
}

jbyteArray SimJvm::newByteArray(const std::vector<jbyte>& bytes) {
    auto array = std::make_unique<ByteArray>();
    array->className = "[B";
    array->bytes = bytes;
    return reinterpret_cast<jbyteArray>(keep(std::move(array)));
}

jlongArray SimJvm::newLongArray(const std::vector<jlong>& values) {
    auto array = std::make_unique<LongArray>();
    array->className = "[J";
    array->values = values;
    return reinterpret_cast<jlongArray>(keep(std::move(array)));
}

std::vector<jbyte> SimJvm::bytesOf(jbyteArray array) {
    return reinterpret_cast<ByteArray*>(array)->bytes;
}

// The name needs no defineClass: the throwable is a plain Object that carries the name.
Object* SimJvm::newThrowable(const std::string& className) {
    auto thrown = std::make_unique<Object>();
    thrown->className = className;
    return keep(std::move(thrown));
}

std::vector<std::string> SimJvm::findClassNames() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_FindClassNames;
}

// Tells whether a block came from this sim's mallocF, so a test can check which allocator the
// agent used for replaced class data.
bool SimJvm::fromMallocF(const void* block) const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_MallocBlocks.count(block) != 0;
}

void resetAgent() {
    resetAgentForTests();
}

}  // namespace sim
