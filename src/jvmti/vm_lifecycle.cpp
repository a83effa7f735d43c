#include "jvmti/vm_lifecycle.h"

#include "jvmti/class_announce.h"
#include "jvmti/event_control.h"
#include "jvmti/frontend_loading.h"
#include "jvmti/host_state.h"
#include "jvmti/host_stats.h"
#include "jvmti/object_events.h"
#include "jvmti/pending_frees.h"
#include "jvmti/run_facts.h"
#include "jvmti/system_threads.h"
#include "jvmti/thread_events.h"

namespace {
void deliverLifeEvent(jint eventType, JNIEnv* env) {
    JVMPI_Event event{};
    event.event_type = eventType;
    event.env_id = env;
    deliverIfWanted(event);
}
}  // namespace

void JNICALL onVmInit(jvmtiEnv*, JNIEnv* env, jthread thread) {
    g_HostLive.store(true, std::memory_order_release);
    prepareAllocationEvents(env);
    preparePendingFrees(env);
    announceLoadedClasses(env);
    // main runs before its own ThreadStart, which then finds it known.
    announceCurrentThread(env, thread);
    initialiseFrontEnd(env);
    armAllocationSampling(env);
    // Set first: an allocation between the two is given to the agent, which
    // drops it until JVM_INIT_DONE arrives; none after it is lost.
    g_HostInitDelivered.store(true, std::memory_order_release);
    deliverLifeEvent(JVMPI_EVENT_JVM_INIT_DONE, env);
    startQueuedSystemThreads(env);
}

void JNICALL onVmDeath(jvmtiEnv*, JNIEnv* env) {
    setAllocationsHidden(true);
    publishRunFacts(env);
    deliverLifeEvent(JVMPI_EVENT_JVM_SHUT_DOWN, env);
    setAllocationsHidden(false);
    printHostStats();
    g_HostDead.store(true, std::memory_order_release);
}
