// The two JVM handles every module calls through and the agent's three
// locks. Defined, with every other agent global, in agent/globals.cpp.
#ifndef QUARNEL_BASE_HANDLES_AND_LOCKS_H
#define QUARNEL_BASE_HANDLES_AND_LOCKS_H

#include "base/tmutex.h"
#include "jvm/jvmpi.h"

// Set by JVM_OnLoad; read by every thread that enters the agent afterwards.
extern JavaVM* jvm;
extern JVMPI_Interface* jvmpi_interface;

// The sampler's statistics, the sampling report and its buffer, and changes
// to the registry's thread lists.
extern TMutex& g_SamplingCS;
// The live-object table, its trace buffers, and writers of the class registry.
extern TMutex& g_CSInstances;
// The monitor-wait lines and the object they print.
extern TMutex& g_MonitorCS;

#endif
