#include "jvmti/vm_lifecycle.h"

#include "jvmti/attach/agent_properties.h"
#include "jvmti/classes/class_announce.h"
#include "jvmti/classes/marker_class.h"
#include "jvmti/event_control.h"
#include "jvmti/frontend/exit_hook.h"
#include "jvmti/frontend/frontend_calls.h"
#include "jvmti/frontend/frontend_class.h"
#include "jvmti/frontend/frontend_loading.h"
#include "jvmti/frontend/run_facts.h"
#include "jvmti/host_onload.h"
#include "jvmti/host_state.h"
#include "jvmti/host_stats.h"
#include "jvmti/objects/allocation_events.h"
#include "jvmti/objects/pending_frees.h"
#include "jvmti/threads/system_threads.h"
#include "jvmti/threads/thread_events.h"
#include "jvmti/sampler_schedule.h"

void JNICALL onVmInit(jvmtiEnv*, JNIEnv* env, jthread thread) {
    g_HostLive.store(true, std::memory_order_release);
    prepareAllocationEvents(env);
    preparePendingFrees(env);
    announceLoadedClasses(env);
    announceCutMarker(env);
    // main runs before its own ThreadStart, which then finds it known.
    announceCurrentThread(env, thread);
    initialiseFrontEnd(env);
    setAgentProperty(env, kLibraryProperty, libraryPath());
    // For reports written before the exit; the exit publishes them again.
    publishRunFacts(env);
    frontEndProfilingStarted(env, startupSettings(), false);
    registerExitHook(env);
    armAllocationSampling(env);
    // Set first: an allocation between the two is given to the agent, which
    // drops it until JVM_INIT_DONE arrives; none after it is lost.
    g_HostInitDelivered.store(true, std::memory_order_release);
    deliverThreadEvent(JVMPI_EVENT_JVM_INIT_DONE, env);
    startQueuedSystemThreads(env);
}

// The exit hook has mostly done this already.
void JNICALL onVmDeath(jvmtiEnv*, JNIEnv* env) {
    endSteadySchedule();
    shutDownOnce(env, true);
    printHostStats();
    g_HostDead.store(true, std::memory_order_release);
}
