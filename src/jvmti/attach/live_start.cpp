// The order is VMInit's: the classes and threads that exist are announced
// before JVM_INIT_DONE, the front end is initialised before the first
// sample, and the agent's threads start last. Where VMInit arms main's
// allocation sampling, here, with every allocation tracked, every thread's
// allocation buffer is retired by one collection: a thread allocates in its
// buffer without the JVM looking until the buffer is full, and a new buffer
// is cut at the next sample point, which from now on is every allocation.
// On JDK 17 a thread that ran before the load has its first sample point
// drawn already, at the JVM's default mean distance of 512 KiB, and nothing
// outside the thread can draw it again: what it allocates before it gets
// there is not seen (JDK 25 sees all). A sampled heap makes no collection:
// a thread's first buffer after the load goes unseen, a few KiB to a few
// MiB once, against a pause of seconds on a large heap; its objects are not
// in the table, as those from before the load are not.
#include "jvmti/attach/live_start.h"

#include "agent/frontend_bridge.h"
#include "agent/profiling_control.h"
#include "agent/startup.h"
#include "jvmti/attach/agent_properties.h"
#include "jvmti/attach/profiling_state.h"
#include "jvmti/attach/schedule_thread.h"
#include "jvmti/attach/status_line.h"
#include "jvmti/classes/class_announce.h"
#include "jvmti/classes/marker_class.h"
#include "jvmti/event_control.h"
#include "jvmti/frontend/exit_hook.h"
#include "jvmti/frontend/frontend_calls.h"
#include "jvmti/frontend/frontend_class.h"
#include "jvmti/frontend/frontend_loading.h"
#include "jvmti/frontend/run_facts.h"
#include "jvmti/host_onload.h"
#include "jvmti/objects/heap_sampling.h"
#include "jvmti/host_state.h"
#include "jvmti/host_warning.h"
#include "jvmti/objects/allocation_events.h"
#include "jvmti/objects/pending_frees.h"
#include "jvmti/threads/system_threads.h"
#include "jvmti/threads/thread_adoption.h"

namespace {
void announceWhatRuns(JNIEnv* env, jthread self) {
    g_HostLive.store(true, std::memory_order_release);
    prepareAllocationEvents(env);
    preparePendingFrees(env);
    announceLoadedClasses(env);
    announceCutMarker(env);
    TAdoption adoption = adoptLiveThreads(env, self);
    if (adoption.withoutOsIdentity > 0)
        hostWarning("%d of the %d threads running at the attach did not say who they are: they are walked by "
                    "handshake",
                    adoption.withoutOsIdentity, adoption.adopted);
}

void beginProfile(JNIEnv* env, const TCommand& start, const std::string& client) {
    initialiseFrontEnd(env);
    // Found here, where FindClass looks on the system class path: the class
    // hook's thread and the shut-down's look from a boot class, and would not.
    initCallbacks(env);
    registerExitHook(env);
    g_HostInitDelivered.store(true, std::memory_order_release);
    deliverThreadEvent(JVMPI_EVENT_JVM_INIT_DONE, env);
    retireAllocationBuffersIfEveryAllocation();
    startScheduleThread();
    startQueuedSystemThreads(env);
    setAgentProperty(env, kLibraryProperty, libraryPath());
    publishRunFacts(env);
    frontEndProfilingStarted(env, start.settings, true);
    noteProfilingStarted(start.options, start.settings, true, heapSamplingInterval(), client);
    wakeScheduleThread();
}
}  // namespace

void retireAllocationBuffersIfEveryAllocation() {
    if (agentWants(JVMPI_EVENT_OBJECT_ALLOC) && heapSamplingInterval() == 0)
        g_HostJvmti->ForceGarbageCollection();
}

std::string startOnLiveJvm(JavaVM* vm, JNIEnv* env, const TCommand& given) {
    // The host's own setting is not the front end's.
    TCommand start = given;
    std::string heapSampling = takeSetting(&start.settings, kHeapSamplingKey);
    std::string client = takeSetting(&start.settings, kClientKey);
    JavaVM* agentVm = prepareHost(vm, start.options.c_str(), heapSampling);
    if (!agentVm) return "error the JVM refused what the agent needs (see its standard error)";
    jthread self = nullptr;
    g_HostJvmti->GetCurrentThread(&self);
    if (startAgent(agentVm, start.options.c_str()) != JNI_OK) return "error the agent did not start";
    setAllocationsHidden(true);
    announceWhatRuns(env, self);
    beginProfile(env, start, client);
    if (self) env->DeleteLocalRef(self);
    std::string reply = "ok " + statusLine(profilingState(), profilingCounts(), frontEndStatusText(env));
    setAllocationsHidden(false);
    return reply;
}
