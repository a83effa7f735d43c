// The sampler thread: about once a millisecond, one call trace of every
// runnable Java thread, each taken under g_SamplingCS with the thread
// suspended only for the GetCallTrace itself.
#include "sampling/sampler_thread.h"

#include <atomic>
#include <memory>
#include <vector>

#include "base/handles_and_locks.h"
#include "registry/jvm_info.h"
#include "sampling/thread_info.h"

JVMPI_RawMonitor g_SamplingMonitor = nullptr;

namespace {
constexpr jlong kCyclePauseMs = 1;
constexpr jlong kPausedWaitMs = 200;
std::atomic<bool> g_Paused{false};
std::atomic<uint64_t> g_SamplesTaken{0};
constexpr jint kTraceDepth = 1000;

bool isRunnable(JNIEnv* env) {
    jint status = jvmpi_interface->GetThreadStatus(env) & ~JVMPI_THREAD_INTERRUPTED;
    return status == JVMPI_THREAD_RUNNABLE;
}

void sampleThread(JNIEnv* env, JVMPI_CallFrame* frames) {
    CLocker<TMutex> lock(g_SamplingCS);
    // No record: the thread ended after the snapshot; it is not touched.
    std::shared_ptr<TThreadInfo> record = TJVMInfo::instance()->getThread(env);
    if (!record) return;
    JVMPI_CallTrace trace{env, 0, frames};
    jvmpi_interface->SuspendThread(env);
    jvmpi_interface->GetCallTrace(&trace, kTraceDepth);
    jvmpi_interface->ResumeThread(env);
    if (trace.num_frames > 0) g_SamplesTaken.fetch_add(1, std::memory_order_relaxed);
    record->handleTrace(trace);
}

// Every thread's status is read first, without suspending it; one that has
// blocked by its turn is sampled all the same (the host says a thread with
// CPU time owed to a sample is runnable, whatever it does at the read).
std::vector<JNIEnv*> selectRunnable(JNIEnv* self) {
    std::vector<JNIEnv*> selected;
    for (JNIEnv* env : TJVMInfo::instance()->getThreadEnvs()) {
        if (env != self && isRunnable(env)) selected.push_back(env);
    }
    return selected;
}

void runCycle(JNIEnv* self) {
    std::vector<JNIEnv*> selected = selectRunnable(self);
    jvmpi_interface->DisableGC();
    std::unique_ptr<JVMPI_CallFrame[]> frames(new JVMPI_CallFrame[kTraceDepth]);
    for (JNIEnv* env : selected) sampleThread(env, frames.get());
    frames.reset();
    jvmpi_interface->EnableGC();
}
}  // namespace

extern "C" void sample_thread_loop(void*) {
    void* ownEnv = nullptr;
    jvm->GetEnv(&ownEnv, JNI_VERSION_1_2);
    JNIEnv* self = static_cast<JNIEnv*>(ownEnv);
    JVMPI_RawMonitor notify = jvmpi_interface->RawMonitorCreate(const_cast<char*>("___Notify monitor"));
    g_SamplingMonitor = jvmpi_interface->RawMonitorCreate(const_cast<char*>("___Sampling monitor"));
    jvmpi_interface->RawMonitorEnter(notify);
    for (;;) {
        bool paused = g_Paused.load(std::memory_order_acquire);
        jvmpi_interface->RawMonitorWait(notify, paused ? kPausedWaitMs : kCyclePauseMs);
        if (!paused) runCycle(self);
    }
}

void pauseSampling(bool paused) {
    g_Paused.store(paused, std::memory_order_release);
}

bool samplingPaused() {
    return g_Paused.load(std::memory_order_acquire);
}

uint64_t samplesTaken() {
    return g_SamplesTaken.load(std::memory_order_relaxed);
}
