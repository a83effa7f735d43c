// Monitor-wait diagnostics on standard output.
#ifndef QUARNEL_AGENT_MONITOR_WAIT_H
#define QUARNEL_AGENT_MONITOR_WAIT_H

#include "jvm/jvmpi.h"

// MONITOR_WAIT and MONITOR_WAITED, on the waiting thread, once initialised.
void handleMonitorWait(const JVMPI_Event* event);

// A requested OBJECT_DUMP; takes no lock (it arrives inside handleMonitorWait).
void printObjectDump(const JVMPI_Event* event);

#endif
