/*
 * Connects the JVMPI calls the agent makes to the host functions that carry them out. The table is
 * filled in place because prepareHost has already given its address to the wrapped VM, and this
 * has to be done before the agent starts and asks for it.
 */
#include "jvmti/jvmpi_table.h"

#include "jvmti/event_control.h"
#include "jvmti/host_state.h"
#include "jvmti/objects/object_dump.h"
#include "jvmti/objects/object_tags.h"
#include "jvmti/raw_monitor_slots.h"
#include "jvmti/stacks/call_trace.h"
#include "jvmti/threads/system_threads.h"
#include "jvmti/threads/thread_slots.h"
#include "jvmti/vm_slots.h"

void buildJvmpiTable() {
    JVMPI_Interface& table = g_HostInterface;
    table.version = JVMPI_VERSION_1;
    // Null until the agent stores its callback here, so building the table again after the agent's
    // start would wipe that callback out.
    table.NotifyEvent = nullptr;
    table.EnableEvent = hostEnableEvent;
    table.DisableEvent = hostDisableEvent;
    table.RequestEvent = hostRequestEvent;
    table.GetCallTrace = hostGetCallTrace;
    table.ProfilerExit = hostProfilerExit;
    table.RawMonitorCreate = hostRawMonitorCreate;
    table.RawMonitorEnter = hostRawMonitorEnter;
    table.RawMonitorExit = hostRawMonitorExit;
    table.RawMonitorWait = hostRawMonitorWait;
    table.RawMonitorNotifyAll = hostRawMonitorNotifyAll;
    table.RawMonitorDestroy = hostRawMonitorDestroy;
    table.GetCurrentThreadCpuTime = hostGetCurrentThreadCpuTime;
    table.SuspendThread = hostSuspendThread;
    table.ResumeThread = hostResumeThread;
    table.GetThreadStatus = hostGetThreadStatus;
    table.ThreadHasRun = hostThreadHasRun;
    table.CreateSystemThread = hostCreateSystemThread;
    table.SetThreadLocalStorage = hostSetThreadLocalStorage;
    table.GetThreadLocalStorage = hostGetThreadLocalStorage;
    table.DisableGC = hostDisableGC;
    table.EnableGC = hostEnableGC;
    table.RunGC = hostRunGC;
    table.GetThreadObject = hostGetThreadObject;
    table.GetMethodClass = hostGetMethodClass;
    // These two slots convert in opposite directions: the first turns a JVMPI id into a JNI
    // reference, the second a reference into an id.
    table.jobjectID2jobject = hostObjectIdToObject;
    table.jobject2jobjectID = hostObjectToObjectId;
    table.SuspendThreadList = hostSuspendThreadList;
    table.ResumeThreadList = hostResumeThreadList;
}
