// The JVMPI calls on the VM as a whole: exit, the thread's CPU time, and
// the collector.
#include "jvmti/vm_slots.h"

#include <cstdlib>

#include "jvmti/host_state.h"
#include "jvmti/objects/pending_frees.h"

void hostProfilerExit(jint status) {
    std::exit(status);
}

jlong hostGetCurrentThreadCpuTime() {
    jlong nanos = 0;
    return g_HostJvmti->GetCurrentThreadCpuTime(&nanos) == JVMTI_ERROR_NONE ? nanos : 0;
}

// JVMTI stack walks and method ids need no pause of the collector, and ids
// are tags that collections never change: nothing to hold back.
void hostDisableGC() {}
void hostEnableGC() {}

// As under JVMPI, the frees of the collection are in when it returns.
void hostRunGC() {
    g_HostJvmti->ForceGarbageCollection();
    settlePendingFrees();
}
