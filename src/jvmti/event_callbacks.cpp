#include "jvmti/event_callbacks.h"

#include "jvmti/async_call_trace.h"
#include "jvmti/class_announce.h"
#include "jvmti/class_file_hook.h"
#include "jvmti/event_control.h"
#include "jvmti/host_state.h"
#include "jvmti/monitor_events.h"
#include "jvmti/object_events.h"
#include "jvmti/pending_frees.h"
#include "jvmti/report_binding.h"
#include "jvmti/thread_events.h"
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
    if (g_HostJvmti->SetEventCallbacks(&callbacks, sizeof callbacks) != JVMTI_ERROR_NONE) return false;
    enableHostEvents();
    return true;
}
