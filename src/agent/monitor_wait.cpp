#include "agent/monitor_wait.h"

void handleMonitorWait(const JVMPI_Event*) {}

void printObjectDump(const JVMPI_Event*) {}
