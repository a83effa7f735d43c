// The simulated JVM: a scriptable host for the agent's own tests. It offers a
// JavaVM whose GetEnv answers JVMPI version 1 and JNI 1.2, per-thread JNIEnvs
// with the JNI calls the agent uses, and a JVMPI table whose answers the test
// scripts and whose calls it records. Every JNI, JavaVM or JVMPI slot the
// agent has no business calling aborts with the slot's name or number.
//
// One SimJvm is current at a time (the C tables carry no context). Sims are
// never destroyed: a sampler thread of an earlier test may still be parked in
// its sim's RawMonitorWait.
#ifndef QUARNEL_TESTS_SIM_JVM_H
#define QUARNEL_TESTS_SIM_JVM_H

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "jvm/jvmpi.h"

namespace sim {

// Handles made up by tests: distinct, non-null and ordered like their number.
jmethodID methodId(uintptr_t n);
jobjectID objectId(uintptr_t n);

// A simulated Java object; jobject handles point at these.
struct Object {
    virtual ~Object() = default;
    std::string className;
};

struct ByteArray : Object {
    std::vector<jbyte> bytes;
};

struct LongArray : Object {
    std::vector<jlong> values;
};

class SimJvm;

// A static method of a simulated class. Object arguments only.
struct StaticMethod {
    std::string name;
    std::string descriptor;
    int objectArgs = 0;
    std::function<jobject(JNIEnv* env, const std::vector<jobject>& args)> body;
    int calls = 0;
};

struct Class : Object {
    std::string name;                                              // in slashed form, as FindClass takes it
    std::map<std::string, std::unique_ptr<StaticMethod>> statics;  // by name + descriptor

    // Adds a static method; the body's result is the method's result.
    StaticMethod& addStatic(const std::string& methodName, const std::string& descriptor,
                            std::function<jobject(JNIEnv*, const std::vector<jobject>&)> body);
};

// One JNIEnv: a Java thread of the simulation, attached to an OS thread or not.
struct Env {
    JNIEnv_ jni;  // first: a JNIEnv* is a pointer to this Env
    SimJvm* owner = nullptr;
    std::string name;
    Object* pendingException = nullptr;
};

struct Frame {
    jint line;
    jmethodID method;
};

// A CLASS_LOAD event with storage for its names and methods.
struct MethodSpec {
    jmethodID id;
    std::optional<std::string> name;
    std::optional<std::string> signature;
    jint startLine = 0;
    jint endLine = 0;
};

class ClassLoadEvent {
public:
    ClassLoadEvent(jobjectID classId, std::optional<std::string> className,
                   std::optional<std::string> sourceName, std::vector<MethodSpec> methods);
    JVMPI_Event* event() { return &m_Event; }

private:
    std::optional<std::string> m_ClassName;
    std::optional<std::string> m_SourceName;
    std::vector<MethodSpec> m_Specs;
    std::vector<JVMPI_Method> m_Methods;
    JVMPI_Event m_Event{};
};

// A CLASS_LOAD_HOOK event whose malloc_f is the sim's own allocator.
struct ClassLoadHookEvent {
    explicit ClassLoadHookEvent(std::vector<unsigned char> classBytes);
    std::vector<unsigned char> bytes;
    JVMPI_Event event{};
};

struct SystemThread {
    std::string name;
    jint priority;
    JNIEnv* env = nullptr;
};

struct SimOptions {
    bool offerJvmpi = true;
    bool startSystemThreads = true;
};

class SimJvm {
public:
    // Makes a new sim the current one; it lives until the process ends.
    static SimJvm& create(SimOptions options = {});
    static SimJvm& current();

    JavaVM* vm() { return &m_Vm; }
    JVMPI_Interface* jvmpi() { return &m_Jvmpi; }

    // Java threads. attach makes the calling OS thread that Java thread.
    JNIEnv* newThread(const std::string& name);
    JNIEnv* attachCurrentThread(const std::string& name);
    void attachCurrentThread(JNIEnv* env);
    static std::string threadName(JNIEnv* env);

    // Events, delivered to the agent's NotifyEvent on the calling thread.
    void deliver(JVMPI_Event* event);
    void deliver(jint eventType);  // an event with no data
    void deliverThreadStart(JNIEnv* env, const char* name);
    void deliverThreadEnd(JNIEnv* env);
    void deliverAlloc(JNIEnv* env, jobjectID object, jobjectID classId, jint isArray, jint size);
    void deliverFree(jobjectID object);
    void deliverMove(jobjectID from, jobjectID to);

    // Scripts of the JVMPI answers.
    void setCallTrace(JNIEnv* env, std::vector<Frame> framesInnermostFirst);
    // Off: GetCallTrace answers as before but leaves no entry in callLog()
    // or callTraceDepths() (for long runs, such as benchmarks).
    void logCallTraces(bool log) { m_LogCallTraces = log; }
    void setThreadStatus(JNIEnv* env, jint status);
    void setCpuTime(jlong nanos);                          // every later reading
    void setCpuTimeSequence(std::vector<jlong> readings);  // then the constant
    void setObjectDump(jobjectID object, std::vector<char> record);
    void setObjectClass(jobjectID object, jobjectID classId);  // for the default dump
    void markEnded(JNIEnv* env);                               // suspending or tracing it is then a fault
    // Runs on the calling thread each time GetThreadStatus asks about env.
    void onThreadStatus(JNIEnv* env, std::function<void()> hook);

    // What the agent did.
    std::vector<jint> enabledEvents() const;
    bool notifyInstalledBeforeFirstEnable() const { return m_NotifyBeforeEnable; }
    std::vector<std::string> callLog() const;  // "SuspendThread worker", ...
    void clearCallLog();
    // Forgets what was recorded (events, calls, threads, objects); for
    // fuzzers that reuse one sim for many inputs.
    void forgetRecords();
    // Drops every Java object made so far (arrays, classes, throwables).
    void releaseObjects();
    std::vector<SystemThread> systemThreads() const;
    std::vector<std::string> faults() const;  // calls the JVM would not accept
    std::vector<jint> callTraceDepths() const;
    std::vector<std::string> monitorNames() const;
    std::vector<jlong> monitorWaitTimeouts() const;

    // The sampler: RawMonitorWait blocks until the test lets it go. Runs `n`
    // full cycles and returns when the thread waits again.
    void runCycles(int n);
    void waitUntilParked();  // the thread reached its first wait
    // From now on RawMonitorWait returns at once: the sampler runs flat out.
    void runFreely();
    // Ends a free run: returns once the sampler waits at the gate again.
    void parkSampler();  // and stops the call log, which would grow without end

    // JNI objects.
    Class& defineClass(const std::string& slashedName);
    jbyteArray newByteArray(const std::vector<jbyte>& bytes);
    jlongArray newLongArray(const std::vector<jlong>& values);
    static std::vector<jbyte> bytesOf(jbyteArray array);
    Object* newThrowable(const std::string& className);
    void failNewByteArray(bool fail) { m_FailNewByteArray = fail; }
    // As a JVM does, NewByteArray then raises OBJECT_ALLOC for the new array
    // (class id null, code JVMPI_BYTE) on the calling thread.
    void raiseAllocForNewArrays(bool raise) { m_AllocForNewArrays = raise; }
    int findClassCalls() const { return m_FindClassCalls; }
    std::vector<std::string> findClassNames() const;
    int globalRefs() const { return m_GlobalRefs; }

    // Memory handed out by the class-load hook's malloc_f.
    bool fromMallocF(const void* block) const;
    void failMallocF(bool fail) { m_FailMallocF = fail; }

    static void* mallocF(unsigned int size);

    // Internal, for the C tables.
    struct Monitor {
        std::string name;
    };
    void log(const std::string& entry);
    void fault(const std::string& what);
    Env* envOfCurrentThread() const;
    bool isEnded(JNIEnv* env) const;

private:
    explicit SimJvm(SimOptions options);
    friend struct JvmpiSlots;
    friend struct JniSlots;
    friend struct VmSlots;

    Object* keep(std::unique_ptr<Object> object);

    SimOptions m_Options;
    JavaVM_ m_Vm{};
    JNIInvokeInterface_ m_VmTable{};
    JNINativeInterface_ m_JniTable{};
    JVMPI_Interface m_Jvmpi{};

    mutable std::mutex m_Lock;
    std::vector<std::unique_ptr<Env>> m_Envs;
    std::vector<std::unique_ptr<Object>> m_Objects;
    std::vector<std::unique_ptr<Monitor>> m_Monitors;
    std::map<std::string, Class*> m_Classes;
    std::vector<jint> m_Enabled;
    bool m_NotifyBeforeEnable = true;
    std::vector<std::string> m_CallLog;
    std::vector<std::string> m_Faults;
    std::vector<SystemThread> m_SystemThreads;
    std::vector<jint> m_TraceDepths;
    std::vector<jlong> m_WaitTimeouts;
    std::map<JNIEnv*, std::vector<Frame>> m_Traces;
    std::map<JNIEnv*, jint> m_Status;
    std::set<JNIEnv*> m_Ended;
    std::map<JNIEnv*, std::function<void()>> m_StatusHooks;
    jlong m_CpuTime = 0;
    std::vector<jlong> m_CpuSequence;
    size_t m_CpuNext = 0;
    std::map<jobjectID, std::vector<char>> m_Dumps;
    std::map<jobjectID, jobjectID> m_ObjectClasses;
    std::vector<std::vector<char>> m_DumpStorage;
    std::set<const void*> m_MallocBlocks;
    bool m_FailNewByteArray = false;
    bool m_AllocForNewArrays = false;
    bool m_LogCallTraces = true;
    bool m_FailMallocF = false;
    int m_FindClassCalls = 0;
    std::vector<std::string> m_FindClassNames;
    int m_GlobalRefs = 0;

    // The sampler's gate.
    std::condition_variable m_GateChanged;
    long m_WaitsEntered = 0;
    long m_Permits = 0;
    bool m_FreeRunning = false;
};

// Test seam of the agent: back to a freshly loaded library.
void resetAgent();

}  // namespace sim

#endif
