// JVMPI raw monitors are JVMTI raw monitors: the handle is the jrawMonitorID.
#ifndef QUARNEL_JVMTI_RAW_MONITOR_SLOTS_H
#define QUARNEL_JVMTI_RAW_MONITOR_SLOTS_H

#include "jvm/jvmpi.h"

JVMPI_RawMonitor hostRawMonitorCreate(char* name);
void hostRawMonitorEnter(JVMPI_RawMonitor monitor);
void hostRawMonitorExit(JVMPI_RawMonitor monitor);
void hostRawMonitorWait(JVMPI_RawMonitor monitor, jlong milliseconds);
void hostRawMonitorNotifyAll(JVMPI_RawMonitor monitor);
void hostRawMonitorDestroy(JVMPI_RawMonitor monitor);

#endif
