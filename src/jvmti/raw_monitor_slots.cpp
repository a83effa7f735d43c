/*
 * Passes the agent's raw monitor calls on to JVMTI, where a call on a null handle does nothing,
 * but sends waits on the sampler's monitor to the steady schedule while that runs.
 */
#include "jvmti/raw_monitor_slots.h"

#include "jvmti/host_state.h"
#include "jvmti/sampler_schedule.h"

namespace {
jrawMonitorID toJvmti(JVMPI_RawMonitor monitor) {
    return reinterpret_cast<jrawMonitorID>(monitor);
}
}  // namespace

JVMPI_RawMonitor hostRawMonitorCreate(char* name) {
    jrawMonitorID monitor = nullptr;
    if (g_HostJvmti->CreateRawMonitor(name ? name : "", &monitor) != JVMTI_ERROR_NONE) return nullptr;
    auto created = reinterpret_cast<JVMPI_RawMonitor>(monitor);
    // Noted before the handle is returned, so that the first wait on it can already be told apart.
    noteRawMonitorName(created, name);
    return created;
}

void hostRawMonitorEnter(JVMPI_RawMonitor monitor) {
    if (monitor) g_HostJvmti->RawMonitorEnter(toJvmti(monitor));
}

void hostRawMonitorExit(JVMPI_RawMonitor monitor) {
    if (monitor) g_HostJvmti->RawMonitorExit(toJvmti(monitor));
}

// The scheduled pause keeps the monitor held, while a JVMTI wait gives it up until the wait ends.
void hostRawMonitorWait(JVMPI_RawMonitor monitor, jlong milliseconds) {
    // Nothing notifies the sampler's monitor: its wait is a pause.
    if (waitsOnSchedule(monitor))
        waitForNextCycle(milliseconds);
    else if (monitor)
        g_HostJvmti->RawMonitorWait(toJvmti(monitor), milliseconds);
}

void hostRawMonitorNotifyAll(JVMPI_RawMonitor monitor) {
    if (monitor) g_HostJvmti->RawMonitorNotifyAll(toJvmti(monitor));
}

void hostRawMonitorDestroy(JVMPI_RawMonitor monitor) {
    if (monitor) g_HostJvmti->DestroyRawMonitor(toJvmti(monitor));
}
