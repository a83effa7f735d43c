/*
 * Fills one table with the host's handlers, gives it to JVMTI, and then switches on the events the
 * host needs from the start. A handler in the table hears nothing until its event is enabled, so
 * others, such as ObjectFree or ClassLoad, wait until event_control switches them on.
 */
#include "jvmti/event_callbacks.h"

#include "jvmti/classes/class_announce.h"
#include "jvmti/classes/class_file_hook.h"
#include "jvmti/event_control.h"
#include "jvmti/frontend/report_binding.h"
#include "jvmti/host_state.h"
#include "jvmti/objects/allocation_events.h"
#include "jvmti/objects/free_events.h"
#include "jvmti/objects/monitor_events.h"
#include "jvmti/objects/pending_frees.h"
#include "jvmti/stacks/async_call_trace.h"
#include "jvmti/threads/thread_events.h"
#include "jvmti/vm_lifecycle.h"

bool installEventCallbacks() {
    jvmtiEventCallbacks callbacks{};
    callbacks.VMInit = onVmInit;
    callbacks.VMDeath = onVmDeath;
    callbacks.ThreadStart = onThreadStart;
    callbacks.ThreadEnd = onThreadEnd;
    callbacks.ClassLoad = onClassLoadForWalks;
    callbacks.ClassPrepare = onClassPrepare;
    callbacks.ClassFileLoadHook = onClassFileLoadHook;
    callbacks.SampledObjectAlloc = onSampledObjectAlloc;
    callbacks.VMObjectAlloc = onVmObjectAlloc;
    callbacks.ObjectFree = onObjectFree;
    callbacks.MonitorWait = onMonitorWait;
    callbacks.MonitorWaited = onMonitorWaited;
    callbacks.NativeMethodBind = onNativeMethodBind;
    callbacks.GarbageCollectionFinish = onGarbageCollectionFinish;
    // The handlers go in before the host's events are enabled, so no early event finds its handler
    // missing. JVMTI copies the table, so a local one will do.
    if (g_HostJvmti->SetEventCallbacks(&callbacks, sizeof callbacks) != JVMTI_ERROR_NONE) return false;
    enableHostEvents();
    return true;
}
